/*
 * Checks the texts shown to users: EscapeControls makes control characters visible as \x and two
 * hex digits, and SystemErrorText turns an errno value into a German sentence.
 */
#include "io/FileAccess.h"

#include <QSet>
#include <gtest/gtest.h>

#include <cerrno>

using namespace korva::io;

TEST(FileAccess, ControlCharactersInNamesAreShownEscaped) {
    const struct {
        QString text;
        QString shown;
    } cases[] = {
        {QStringLiteral("fall.sed"), QStringLiteral("fall.sed")},
        {QStringLiteral("a\x1b[31mb"), QStringLiteral("a\\x1b[31mb")},
        {QString(QChar(0)) + QStringLiteral("\t\n\x7f"), QStringLiteral("\\x00\\x09\\x0a\\x7f")},
        {QStringLiteral("C1 \u009b, Umlaute ÄÖÜ €"), QStringLiteral("C1 \\x9b, Umlaute ÄÖÜ €")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EscapeControls(c.text), c.shown);
    }
}

// The system's reasons in German words, each its own; never Qt's or the C library's English.
TEST(FileAccess, SystemErrorsAreSaidInGerman) {
    EXPECT_EQ(SystemErrorText(ENOSPC), QStringLiteral("Auf dem Datenträger ist kein Platz mehr frei."));
    EXPECT_EQ(SystemErrorText(EFBIG), QStringLiteral("Die Datei würde größer, als das System erlaubt."));
    QSet<QString> texts;
    for (const int error : {ENOSPC, EDQUOT, EACCES, EROFS, EIO, EFBIG, ENOENT, ENOTDIR, EISDIR, ENAMETOOLONG}) {
        const QString text = SystemErrorText(error);
        EXPECT_TRUE(text.endsWith(QLatin1Char('.'))) << text.toStdString();
        texts.insert(text);
    }
    // A set keeps equal texts once, so ten entries for ten codes prove that no two share a
    // sentence.
    EXPECT_EQ(texts.size(), 10);
    // A code without a sentence of its own must still show its number.
    EXPECT_TRUE(SystemErrorText(99999).contains(QStringLiteral("99999")));
}
