/*
 * Cuts a scale's text into its poles: "A-B-C" gives "A" and "B-C".
 */
#include "case/SplitScale.h"

namespace korva {

std::pair<QString, QString> SplitScale(const QString& scaleText) {
    const qsizetype p = scaleText.indexOf(QLatin1Char('-'));
    if (p < 0) {
        return {QString(), scaleText};
    }
    return {scaleText.left(p), scaleText.mid(p + 1)};
}

} // namespace korva
