#pragma once
// The fonts the windows are designed for, registered from Debian's metric-compatible packages so that
// text widths come out as the layouts expect. Without them Qt's substitution applies.

#include <QStringList>

namespace korva::platform {

// Registers Tahoma (regular, bold), MS Sans Serif and Small Fonts from fonts-wine when present.
// Returns the families that were registered. Safe to call more than once.
QStringList RegisterFonts();

} // namespace korva::platform
