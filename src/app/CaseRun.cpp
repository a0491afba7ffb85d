#include "app/CaseRun.h"

#include "analysis/Fanal.h"
#include "app/CaseState.h"

namespace korva {

// Interim version until case files exist: analyses again without saving.
bool CommitCorrectedCase(QWidget*) {
    ResultsReady = Fanal::RunAnalysis(*CaseData);
    return true;
}

} // namespace korva
