#include "platform/Fonts.h"

#include <QFile>
#include <QFontDatabase>

#ifdef KORVA_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

#include <system_error>

namespace korva::platform {

QStringList RegisterFonts() {
    static QStringList registered;
    static bool done = false;
    if (done) {
        return registered;
    }
    done = true;
    // Only the outline (.ttf) files: the bitmap .fon files in the same folder confuse Qt's matching.
    static const char* const files[] = {"tahoma.ttf", "tahomabd.ttf", "ms_sans_serif.ttf", "small_fonts.ttf"};
    for (const char* file : files) {
        const QString path = QStringLiteral("/usr/share/wine/fonts/") + QLatin1String(file);
        if (!QFile::exists(path)) {
            continue;
        }
        const int id = QFontDatabase::addApplicationFont(path);
        if (id >= 0) {
            for (const QString& family : QFontDatabase::applicationFontFamilies(id)) {
                if (!registered.contains(family)) {
                    registered << family;
                }
            }
        }
    }
    return registered;
}

FontConfigPreload::FontConfigPreload() {
#ifdef KORVA_FONTCONFIG
    // FcInit is safe beside a later call from Qt: fontconfig sets up its configuration once.
    try {
        thread_ = std::thread([] { FcInit(); });
    } catch (const std::system_error&) {
        // No thread to be had (memory or the process's limit): Qt reads the configuration itself.
    }
#endif
}

void FontConfigPreload::Wait() {
    if (thread_.joinable()) {
        thread_.join();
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
