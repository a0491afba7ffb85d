#include "platform/Fonts.h"

#include <QFile>
#include <QFontDatabase>

#ifdef KORVA_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

#include <system_error>

namespace korva::platform {

namespace {

// Only the outline (.ttf) files: the bitmap .fon files in the same folder confuse Qt's matching.
const char* const FontFiles[] = {"tahoma.ttf", "tahomabd.ttf", "ms_sans_serif.ttf", "small_fonts.ttf"};

QString FontPath(const char* file) {
    return QStringLiteral("/usr/share/wine/fonts/") + QLatin1String(file);
}

// Set once a preload has handed the font files to fontconfig (before Qt reads its list of fonts).
bool fontconfigHasFonts = false;

} // namespace

void RegisterFonts() {
    static bool done = false;
    if (done) {
        return;
    }
    done = true;
    // Qt finds fonts handed to fontconfig when it first reads its list: nothing left to do unless it had
    // read the list before.
    if (fontconfigHasFonts && QFontDatabase::hasFamily(QStringLiteral("Tahoma"))) {
        return;
    }
    for (const char* file : FontFiles) {
        const QString path = FontPath(file);
        if (QFile::exists(path)) {
            QFontDatabase::addApplicationFont(path);
        }
    }
}

FontConfigPreload::FontConfigPreload() {
#ifdef KORVA_FONTCONFIG
    // FcInit is safe beside a later call from Qt: fontconfig sets up its configuration once.
    try {
        thread_ = std::thread([this] {
            if (FcInit() == FcFalse) {
                return;
            }
            // Reading the files (FreeType opens each) is work Qt would otherwise do on the main thread.
            bool added = false;
            for (const char* file : FontFiles) {
                const QString path = FontPath(file);
                if (!QFile::exists(path)) {
                    continue;
                }
                const QByteArray name = QFile::encodeName(path);
                if (FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(name.constData())) == FcFalse) {
                    return; // RegisterFonts registers them all with Qt
                }
                added = true;
            }
            fontsAdded_ = added;
        });
    } catch (const std::system_error&) {
        // No thread to be had (memory or the process's limit): Qt reads the configuration itself.
    }
#endif
}

void FontConfigPreload::Wait() {
    if (thread_.joinable()) {
        thread_.join();
        fontconfigHasFonts = fontsAdded_;
    }
}

QFont PixelFont(const QString& family, int pixels, bool bold) {
    QFont font(family);
    font.setPixelSize(pixels);
    // Only a bold font says so: a weight set on a window's font would be taken by all of its children.
    if (bold) {
        font.setBold(true);
    }
    return font;
}

} // namespace korva::platform
