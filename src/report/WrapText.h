#pragma once
// Breaking a text into lines of a given width, for the pages of the reports. The time grows with
// the length of the text, not with its square: a case may hold names of a megabyte.

#include <QStringList>

class QFontMetrics;

namespace korva {

// Breaks `text` into lines no wider than `width` pixels in the font of `fm`: after blanks and hyphens
// where it can, inside a word only when the word alone is too wide (never inside a surrogate pair).
// Nothing is left out but the blanks at the ends of lines; an empty text gives one empty line.
QStringList WrapText(const QString& text, const QFontMetrics& fm, int width);

} // namespace korva
