// The start-up hands the windows' fonts to fontconfig on a thread of its own before Qt reads its list of
// fonts; Qt must then find them as if they were registered with it. Its own program: the other GUI tests
// register the fonts with Qt before any test runs.
#include "platform/Fonts.h"

#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <gtest/gtest.h>

using namespace korva::platform;

TEST(FontPreload, QtFindsTheFontsHandedToFontconfig) {
    if (!QFile::exists(QStringLiteral("/usr/share/wine/fonts/tahoma.ttf"))) {
        GTEST_SKIP() << "fonts-wine is not installed";
    }
    FontConfigPreload preload;
    int argc = 1;
    char name[] = "font_preload_test";
    char* argv[] = {name, nullptr};
    QGuiApplication app(argc, argv);
    preload.Wait();
    RegisterFonts();

    struct Case {
        const char* family;
        bool bold;
    };
    for (const Case c : {Case{"Tahoma", false}, Case{"Tahoma", true}, Case{"MS Sans Serif", false}}) {
        SCOPED_TRACE(std::string(c.family) + (c.bold ? " bold" : ""));
        QFont font(QString::fromLatin1(c.family), 10);
        font.setBold(c.bold);
        const QFontInfo info(font);
        EXPECT_EQ(info.family().toStdString(), c.family);
        EXPECT_EQ(info.bold(), c.bold);
    }
    // Found through fontconfig, not registered with Qt again on the main thread.
    EXPECT_TRUE(QFontDatabase::applicationFontFamilies(0).isEmpty());
}
