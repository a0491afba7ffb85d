#pragma once
// Opening a case file that other users of the computer may read: the examiner is told so, once per
// file in a run of the program, and may make it readable by its owner alone. When the file lies in
// Korva's cases folder and that folder is open to others too, it is closed with it.

#include <QString>

class QWidget;

namespace korva {

// Asks in a box of `parent` when the file at `path` is the examiner's and others may read it; Ja makes
// it private (a failure is reported), Nein leaves it as it is.
void OfferToMakePrivate(const QString& path, QWidget* parent);

} // namespace korva
