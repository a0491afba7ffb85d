#pragma once
// The names of new case files. By default they leave the participant out, so that a folder listing, a
// backup or a list of recent files tells nobody who was examined: the test day, the start time and a
// short case code, e.g. "2026-12-16_1015_K7F3.sed". The participant's name stays inside the file. A name
// with the participant's name (CaseFileName) is there for those who ask for it.

#include <QDate>
#include <QDateTime>
#include <QRandomGenerator>
#include <QString>

namespace korva::io {

// The characters of case codes: capitals and digits that cannot be taken for one another (no 0/O/Q,
// 1/I/L, 2/Z, 5/S, 6/G, 8/B).
inline constexpr char CaseCodeAlphabet[] = "ACDEFHJKMNPRTUVWXY3479";
inline constexpr int CaseCodeLength = 4;

// A date as Korva reads the dates typed into a case: dd.MM.yyyy, single digits allowed (2.3.2025),
// blanks around it ignored; an invalid date when the text is no such date.
QDate ReadCaseDate(const QString& text);

// The test day as yyyy-MM-dd from a test date that ReadCaseDate reads, or `today` when it is no date.
QString CaseTestDay(const QString& testDate, const QDate& today);

// "2026-12-16_1015_K7F3.sed": test day, start time (hours and minutes) and case code.
QString PrivateCaseFileName(const QString& testDate, const QDateTime& started, const QString& code);

// A file name for the case that is safe on every platform: test date, participant's name and start
// time, reduced to letters, digits, '-' and '_' (umlauts spelled out), ending in ".sed".
QString CaseFileName(const QString& testDate, const QString& name, const QDateTime& started);

// The case code of a file named that way, or an empty text.
QString CaseCodeOf(const QString& fileName);

// A path in `folder` for a new case that no file (and no lock) there has: named without the participant
// (with a random case code that no file in the folder has yet), or, when `withName`, by CaseFileName with
// the participant's name.
QString NewCaseFilePath(const QString& folder, const QString& testDate, const QString& name, const QDateTime& started,
                        bool withName, QRandomGenerator& random = *QRandomGenerator::global());

} // namespace korva::io
