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

// "Fallablage": where the windows keep their cases. Empty: Korva's cases folder (the default); else the
// connection URI of a PostgreSQL database, which never holds a password (the store refuses one before
// it is kept here).
QString CaseDatabase();
void SetCaseDatabase(const QString& uri);
// The URI entered last, kept when the folder is chosen again so that it is proposed the next time.
QString LastCaseDatabase();

} // namespace korva::io
