/*
 * Creates and frees the one case record together with the engine's state, so that both live
 * equally long.
 */
#include "case/CaseState.h"

#include "analysis/Fanal.h"

namespace korva {

responce* CaseData = nullptr;
bool CaseComplete = false;
bool ResultsReady = false;

} // namespace korva

namespace korva::cases {

void CreateCaseState() {
    // A record already there keeps its contents, hence the release first in ResetCaseState.
    if (CaseData == nullptr) {
        CaseData = new responce();
    }
    Fanal::CreateState();
    CaseComplete = false;
    ResultsReady = false;
}

void ReleaseCaseState() {
    delete CaseData;
    CaseData = nullptr;
    Fanal::ReleaseState();
}

void ResetCaseState() {
    ReleaseCaseState();
    Fanal::ResetState();
    CreateCaseState();
}

} // namespace korva::cases
