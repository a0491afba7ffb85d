#pragma once
// The section of the case report on how close the concepts lie: the chart of the distances window
// (the matrix of D with the tree of the groups), the two concepts compared scale by scale, and D of
// every pair in numbers.

#include <QStringList>

namespace korva {
struct responce;
}

namespace korva::report {

class Pages;

// `compared` names the two concepts compared by their texts (io/Preferences.h).
void DistanceSection(Pages& p, const responce& record, const QStringList& compared);

} // namespace korva::report
