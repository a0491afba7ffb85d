#pragma once
// A scale is one text: left pole, hyphen, right pole ("LUSTIG-TRAURIG"). The rating display, the
// charts, the report and the long table all cut it into its two poles here.

#include <QString>

#include <utility>

namespace korva {

// Cuts at the first hyphen: what stands before it is the left pole, everything after it (further
// hyphens included) the right pole. Without a hyphen the left pole is empty and the whole text is
// the right pole.
std::pair<QString, QString> SplitScale(const QString& scaleText);

} // namespace korva
