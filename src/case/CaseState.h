#pragma once
// The one program-wide case state: the record CaseData and the two flags that gate the flow.
// The analysis arrays live with the engine (analysis/Fanal.h). Windows read and write this state
// directly and keep no copy of it.

#include "analysis/CaseRecord.h"

namespace korva {

extern responce* CaseData; // created at start-up, released by the exit command
extern bool CaseComplete;  // every item of the current case answered
extern bool ResultsReady;  // the analysis arrays hold a complete result of the case in CaseData

} // namespace korva

namespace korva::cases {

// Creates CaseData (texts empty) and the engine's matrix blocks; both flags false.
void CreateCaseState();
// Destroys CaseData and the matrix blocks. Safe to call twice.
void ReleaseCaseState();
// For tests: a fresh state as at start-up (creates it when it does not exist).
void ResetCaseState();

} // namespace korva::cases
