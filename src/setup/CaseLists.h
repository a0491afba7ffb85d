#pragma once
// What a case's two lists must hold, and the command that loads a list file into a list grid: one
// behaviour wherever the scales and concepts of a case are entered (the new-case form, the invitations).

#include <QString>

class QWidget;

namespace korva {

class ListGrid;

// Fewest entries a case needs for its analysis.
inline constexpr int MinCaseScales = 3;
inline constexpr int MinCaseConcepts = 2;

// The message that refuses lists too short to analyse, beginning with `refused` (what is not done, as
// a clause: "Das Semantische Differential kann so nicht gestartet werden"); empty when they will do.
QString ShortListMessage(int scales, int concepts, const QString& refused);

// Asks for a list file of `filter` and puts its entries into `grid`. A file that cannot be read is
// reported and leaves the grid as it was; entries beyond the grid's rows are left out, and the examiner
// is told so. `what` names the list in the messages: "Skalen" or "Begriffs".
void LoadListInto(ListGrid& grid, QWidget* parent, const QString& filter, const QString& what);

} // namespace korva
