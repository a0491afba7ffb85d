#pragma once
// Korva's settings file (QSettings, organisation and application "korva"): the choices an examiner
// makes once for every case. It holds only what differs from the defaults, so that a program that was
// never set up writes none.

namespace korva::io {

// "Namen in Dateinamen": new case files are named with the participant's name, as in earlier versions,
// instead of a case code (io/CaseFileNames.h). Off unless chosen.
bool NamesInFileNames();
void SetNamesInFileNames(bool on);

} // namespace korva::io
