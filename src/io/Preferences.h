#pragma once
// Korva's settings file (QSettings, organisation and application "korva"): the choices an examiner
// makes once for every case. It holds only what differs from the defaults, so that a program that was
// never set up writes none.

#include <QString>
#include <QStringList>

namespace korva::io {

// "Namen in Dateinamen": new case files are named with the participant's name instead of a case code
// (io/CaseFileNames.h). Off unless chosen.
bool NamesInFileNames();
void SetNamesInFileNames(bool on);

// The two concepts the distances of a case compare first, by their texts: "ICH" and "WIE ICH SEIN
// MÖCHTE" (the self and the ideal) unless the examiner chose two others there.
QStringList ComparedConcepts();
void SetComparedConcepts(const QString& first, const QString& second);
inline const QStringList DefaultComparedConcepts{QStringLiteral("ICH"), QStringLiteral("WIE ICH SEIN MÖCHTE")};

} // namespace korva::io
