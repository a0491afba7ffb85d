#pragma once
// The case run's steps that other windows call.

class QWidget;

namespace korva {

class TPresentationForm;
class TantwForm;

// After the examiner corrected answers in CaseData->Ratings: saves the case to its file and analyses
// it again, with the same messages as after a rating procedure. Returns false when the case could not
// be saved (the examiner has been told); the corrected answers stay in CaseData either way.
bool CommitCorrectedCase(QWidget* parent);

// What the rating display and the answers table tell goes to the case: every stored answer is saved
// (CaseAnswered), corrections are saved and analysed (CommitCorrectedCase).
void ConnectCaseRun(TPresentationForm& display, TantwForm& answers);

} // namespace korva
