#pragma once
// The fonts the windows are designed for, registered from Debian's metric-compatible packages so that
// text widths come out as the layouts expect. Without them Qt's substitution applies.

#include <QFont>
#include <QString>

#include <thread>

namespace korva::platform {

// Registers Tahoma (regular, bold), MS Sans Serif and Small Fonts from fonts-wine when present, unless a
// FontConfigPreload has handed them to fontconfig already. Safe to call more than once.
void RegisterFonts();

// Reads the system's font configuration (fontconfig: some hundred small files, several milliseconds)
// and hands it the fonts of RegisterFonts on a thread of its own, begun before the application object
// so that it runs while Qt loads its platform plugin and connects to the display. The main window
// needs the fonts before its first picture; Wait, before RegisterFonts, finds the work done. Nothing
// where Qt does not use fontconfig.
class FontConfigPreload {
public:
    FontConfigPreload();
    ~FontConfigPreload() { Wait(); }
    FontConfigPreload(const FontConfigPreload&) = delete;
    FontConfigPreload& operator=(const FontConfigPreload&) = delete;

    void Wait();

private:
    std::thread thread_;
    bool fontsAdded_ = false; // written by the thread, read after it is joined
};

// A font of `family` whose size is given in pixels, as the windows' layouts measure it, not in points.
QFont PixelFont(const QString& family, int pixels, bool bold = false);

} // namespace korva::platform
