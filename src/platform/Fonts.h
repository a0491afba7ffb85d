#pragma once
// The fonts the windows are designed for, registered from Debian's metric-compatible packages so that
// text widths come out as the layouts expect. Without them Qt's substitution applies.

#include <QFont>
#include <QString>
#include <QStringList>

namespace korva::platform {

// Registers Tahoma (regular, bold), MS Sans Serif and Small Fonts from fonts-wine when present.
// Returns the families that were registered. Safe to call more than once.
QStringList RegisterFonts();

// A font of `family` whose size is given in pixels, as the windows' layouts measure it, not in points.
QFont PixelFont(const QString& family, int pixels, bool bold = false);

} // namespace korva::platform
