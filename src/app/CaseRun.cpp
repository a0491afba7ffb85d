#include "app/CaseRun.h"

#include "analysis/Fanal.h"
#include "app/SDAppForm.h"
#include "case/CaseSession.h"
#include "case/CaseState.h"
#include "platform/Dialogs.h"
#include "rating/PresentationForm.h"
#include "views/antwForm.h"

#include <cstdint>

namespace korva {

bool CommitCorrectedCase(QWidget* parent) {
    // Corrections are made to an analysed case, which was complete, even when NEUER FALL has reset its
    // progress since.
    responce record = *CaseData;
    record.CurConcept = static_cast<std::uint8_t>(record.ConceptCount + 1);
    record.CurScale = static_cast<std::uint8_t>(record.ScaleCount + 1);
    QString error;
    const bool saved = SaveCase(record, true, error);
    if (!saved) {
        platform::ShowMessage(platform::MessageType::Warning,
                              error + QStringLiteral("\n\nDie korrigierten Antworten sind im Speicher des Programms. "
                                                     "Speichern Sie den Fall mit „Fall speichern“ an einem anderen "
                                                     "Ort."),
                              platform::ButtonsOk, {}, parent);
    }
    // Analysed either way: results must describe the answers now in the record.
    if (SDAppForm != nullptr) {
        SDAppForm->AnalyseCase();
    } else {
        ResultsReady = Fanal::RunAnalysis(*CaseData);
    }
    return saved;
}

void ConnectCaseRun(TPresentationForm& display, TantwForm& answers) {
    QObject::connect(&display, &TPresentationForm::answerStored, [] { CaseAnswered(); });
    QObject::connect(&answers, &TantwForm::correctionsSaved, &answers, [&answers] { CommitCorrectedCase(&answers); });
}

} // namespace korva
