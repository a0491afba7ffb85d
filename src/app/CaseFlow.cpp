#include "app/CaseFlow.h"

#include "analysis/CaseRecord.h"
#include "analysis/Fanal.h"
#include "app/PrivacyOffer.h"
#include "case/CaseSession.h"
#include "case/CaseState.h"
#include "case/Corrections.h"
#include "case/OnlineCase.h"
#include "case/SameCase.h"
#include "case/Text.h"
#include "io/CaseFile.h"
#include "io/CaseLock.h"
#include "io/CsvRatings.h"
#include "io/FileAccess.h"
#include "io/Format.h"
#include "io/ListFile.h"
#include "io/Preferences.h"
#include "io/TableCase.h"
#include "library/CaseLibraryForm.h"
#include "library/ComparisonForm.h"
#include "platform/Dialogs.h"
#include "rating/PresentationForm.h"
#include "report/CaseReport.h"
#include "setup/NewCaseForm.h"
#include "setup/TableCaseForm.h"
#include "views/antwForm.h"
#include "views/fasForm.h"

#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QWidget>

#include <cstdint>
#include <memory>

namespace korva {

const QString CaseFlow::NoCaseText =
    QStringLiteral("Es gibt noch keinen Fall, der gespeichert werden könnte.\nLegen Sie mit „NEUER FALL“ einen "
                   "neuen Fall an oder öffnen Sie einen mit „Fall öffnen“.");

namespace {

const QString SingularText = QStringLiteral("Die aus dem Fall resultierende Matrix der Daten ist singulär.\n"
                                            "Die Faktorenschätzungen lassen sich nicht ermitteln.");

void Warn(const QString& text, QWidget* parent) {
    platform::ShowMessage(platform::MessageType::Warning, text, platform::ButtonsOk, {}, parent);
}

void Inform(const QString& text, QWidget* parent) {
    platform::ShowMessage(platform::MessageType::Information, text, platform::ButtonsOk, {}, parent);
}

const QString KeptAsItWas = QStringLiteral("\n\nDer Fall im Speicher bleibt, wie er war.");

// What the new-case form would not have let the examiner enter, said once the case is open.
void InformOpenedWith(const QStringList& warnings, const QString& fileName, QWidget* parent) {
    if (!warnings.isEmpty()) {
        Inform(io::Format(u"Der Fall aus „%1“ ist geöffnet. Bitte beachten Sie:\n", fileName) +
                   warnings.join(QLatin1Char('\n')),
               parent);
    }
}

QString DocumentsFolder() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return documents.isEmpty() ? QDir::homePath() : documents;
}

// Where the report is proposed: beside the case's file, or in the documents folder for a case that
// has none of the examiner's choosing (a new case lives in the program's data folder).
QString ReportFolder() {
    const QFileInfo caseFile(CaseFilePath());
    if (!CaseFilePath().isEmpty() && caseFile.absoluteDir() != QDir(CasesFolder())) {
        return caseFile.absolutePath();
    }
    return DocumentsFolder();
}

} // namespace

CaseFlow::CaseFlow(QWidget* window) : QObject(window), window_(window) {}

bool CaseFlow::MayReplaceCase() {
    if (!CaseUnsaved()) {
        return true;
    }
    const QString file = io::EscapeControls(QDir::toNativeSeparators(UnsavedCaseFile()));
    const QString question =
        io::Format(u"Der Fall im Speicher ist nicht gespeichert: Er ließ sich nicht unter „%1“ schreiben.\n"
                   u"Speichern Sie ihn zuerst mit „Fall speichern“ an einem anderen Ort; sonst gehen seine Antworten "
                   u"verloren.\n\nSoll der Fall verworfen werden?",
                   file);
    if (platform::AskNoByDefault(question, window_) != platform::MessageButton::Yes) {
        return false;
    }
    MarkCaseSaved(); // given up: not asked about again
    return true;
}

void CaseFlow::NewCase() {
    if (!MayReplaceCase()) {
        return;
    }
    window_->setWindowTitle(QStringLiteral("Semantisches Differential"));
    BeginNewCase();
    CaseData->CurScale = 0;
    CaseData->CurConcept = 0;
    CaseComplete = false;
    PresentUndAuswert();
}

void CaseFlow::PresentUndAuswert() {
    if (!CaseComplete) {
        // Showing the form puts its default lists into the record, and a started procedure writes
        // names and answers; results of the previous case no longer describe such a record.
        const responce before = *CaseData;
        if (NewCaseForm != nullptr) {
            BeginAutosave();
            // An opened case is continued with its own data and lists; its answers belong to them.
            const int shown = CaseWasOpened() ? NewCaseForm->ShowCase() : NewCaseForm->ShowModal();
            if (shown == QDialog::Accepted) {
                // The procedure has ended: now the examiner may hear that saving failed.
                if (const std::optional<io::WriteError> failed = FinishAutosave()) {
                    Warn(failed->message, window_);
                }
            } else {
                StopAutosave();
            }
        }
        if (!CaseComplete) {
            if (ResultsReady && !SameCase(before, *CaseData)) {
                ResultsReady = false;
            }
            return;
        }
    }
    AnalyseCase();
}

void CaseFlow::AnalyseCase() {
    ResultsReady = Fanal::RunAnalysis(*CaseData);
    if (ResultsReady) {
        Inform(QStringLiteral("Die Ergebnisse sind ermittelt."), window_);
        window_->setWindowTitle(QStringLiteral("SD - GELADENER FALL") + ToQ(CaseData->Name));
        return;
    }
    const Fanal::AnalysisStatus status = Fanal::LastStatus();
    const QString reason = ToQ(Fanal::StatusMessage(status));
    Warn(status == Fanal::AnalysisStatus::Singular || reason.isEmpty() ? SingularText : reason, window_);
}

void CaseFlow::OpenCaseFile(const QString& path) {
    // The open dialog offers scale lists too: such a list starts a new case with its scales.
    if (QFileInfo(path).suffix().compare(QLatin1String(io::ScaleListSuffix), Qt::CaseInsensitive) == 0) {
        OpenScaleList(path);
        return;
    }
    if (!MayReplaceCase()) {
        return;
    }
    // Read into a copy: a file that cannot be taken leaves the case in memory exactly as it was.
    responce loaded = *CaseData;
    QStringList warnings;
    const std::optional<io::ReadError> failed = io::ReadCaseFile(path, loaded, &warnings);
    const QString fileName = io::EscapeControls(QFileInfo(path).fileName());
    if (failed) {
        Warn(failed->message + KeptAsItWas, window_);
        return;
    }
    QString refusal;
    if (!CaseOpened(path, refusal)) {
        Warn(refusal + KeptAsItWas, window_);
        return;
    }
    OfferToMakePrivate(path, window_);
    *CaseData = loaded;
    CaseComplete = IsComplete(loaded);
    // The results belong to the case just replaced; only an analysis of this one brings them back.
    ResultsReady = false;
    window_->setWindowTitle(QStringLiteral("Semantisches Differential"));
    InformOpenedWith(warnings, fileName, window_);
    PresentUndAuswert();
}

void CaseFlow::OpenScaleList(const QString& path) {
    io::ListEntries list;
    if (const std::optional<io::ReadError> failed = io::LoadList(path, list)) {
        Warn(failed->message + KeptAsItWas, window_);
        return;
    }
    const QString fileName = io::EscapeControls(QFileInfo(path).fileName());
    if (list.dropped > 0) {
        Inform(io::Format(u"Die Skalenliste „%1“ enthält %2 Skalen, ein Fall hat höchstens %3. Vorgeschlagen "
                          "werden die ersten %3.",
                          fileName, list.total, io::MaxListEntries),
               window_);
    }
    if (NewCaseForm != nullptr) {
        NewCaseForm->ProposeScalesNext(list.entries);
    }
    NewCase();
}

void CaseFlow::OpenTable(const QString& path) {
    if (!MayReplaceCase()) {
        return;
    }
    // A record of its own: nothing of the case in memory may slip into the table's case.
    auto table = std::make_unique<responce>();
    if (const std::optional<io::ReadError> failed = io::ReadRatingsCsv(path, *table)) {
        Warn(failed->message + KeptAsItWas, window_);
        return;
    }
    const QString fileName = io::EscapeControls(QFileInfo(path).fileName());
    // Judged before the examiner types anything, and without running the engine, whose arrays still
    // hold the results of the case in memory.
    const Fanal::AnalysisStatus counts = Fanal::CheckCounts(*table);
    if (counts != Fanal::AnalysisStatus::Successful) {
        Warn(io::Format(u"Die Tabelle „%1“ lässt sich nicht auswerten. %2", fileName,
                        ToQ(Fanal::StatusMessage(counts))) +
                 KeptAsItWas,
             window_);
        return;
    }
    io::Participant participant;
    if (TableCaseForm == nullptr || !TableCaseForm->Ask(QFileInfo(path).fileName(), table->ScaleCount,
                                                        table->ConceptCount, io::TableCaseName(path), participant)) {
        return;
    }
    io::MakeTableCase(*table, participant);
    *CaseData = *table;
    CaseComplete = IsComplete(*CaseData);
    ResultsReady = false;
    window_->setWindowTitle(QStringLiteral("Semantisches Differential"));
    if (const std::optional<io::WriteError> failed = CaseImported(*CaseData)) {
        Warn(failed->message + QStringLiteral("\n\nDer Fall ist im Speicher des Programms. Speichern Sie ihn mit „Fall "
                                              "speichern“ an einem anderen Ort."),
             window_);
    }
    InformOpenedWith(io::FormLimitWarnings(*CaseData), fileName, window_);
    AnalyseCase();
}

bool CaseFlow::CommitCorrectedCase(QWidget* parent) {
    // Corrections are made to an analysed case, which was complete, even when NEUER FALL has reset its
    // progress since.
    responce record = *CaseData;
    MarkComplete(record);
    const std::optional<io::WriteError> failed = SaveCase(record);
    const bool saved = !failed;
    if (failed) {
        Warn(failed->message +
                 QStringLiteral("\n\nDie korrigierten Antworten sind im Speicher des Programms. Speichern Sie "
                                "den Fall mit „Fall speichern“ an einem anderen Ort."),
             parent);
    }
    // Analysed either way: results must describe the answers now in the record.
    AnalyseCase();
    return saved;
}

void CaseFlow::SaveCaseAs(const QString& dialogFilter) {
    responce record;
    if (!CaseToSave(record)) {
        Inform(NoCaseText, window_);
        return;
    }
    // The case's own file or the cases folder: never the folder the dialog was used in last, which may
    // be another study's.
    QString path =
        platform::GetSaveFileName(window_, dialogFilter, ProposedCaseFilePath(), QStringLiteral("Fall speichern"));
    if (path.isEmpty()) {
        return;
    }
    // The open command lists *.SED files: a name without a suffix gets that one.
    if (QFileInfo(path).suffix().isEmpty()) {
        path += QStringLiteral(".sed");
    }
    const QString kept = QStringLiteral("\n\nDer Fall im Speicher bleibt erhalten.");
    QString error;
    if (io::CaseLockedElsewhere(path, error) ||
        CaseAnsweredOnline(path, error,
                           QStringLiteral("Damit keine Antwort aus dem Browser verloren geht, wird die Datei hier "
                                          "nicht ersetzt."))) {
        Warn(error + kept, window_);
        return;
    }
    // Its own file keeps its invitation; any other gets a copy that is none.
    if (const std::optional<io::WriteError> failed = SaveCaseTo(path, record)) {
        Warn(failed->message + kept, window_);
        return;
    }
    MarkCaseSaved();
}

void CaseFlow::WriteReport(const QString& dialogFilter) {
    const QString suggested = QFileInfo(ProposedCaseFileName()).completeBaseName() + QStringLiteral(".pdf");
    QString path = platform::GetSaveFileName(window_, dialogFilter, QDir(ReportFolder()).filePath(suggested),
                                             QStringLiteral("Bericht speichern"));
    if (path.isEmpty()) {
        return;
    }
    if (QFileInfo(path).suffix().isEmpty()) {
        path += QStringLiteral(".pdf");
    }
    // Never over the case's own file.
    const QStringList inputs = CaseFilePath().isEmpty() ? QStringList() : QStringList{CaseFilePath()};
    report::ReportOptions options;
    options.satLimit = satLimit_;
    options.comparedConcepts = io::ComparedConcepts();
    // The results the windows show, which belong to the case in memory while ResultsReady holds.
    if (const std::optional<io::WriteError> failed =
            report::WriteCaseReport(*CaseData, Fanal::StoredResult(), options, path, inputs)) {
        Warn(failed->message, window_);
        return;
    }
    Inform(io::Format(u"Der Bericht ist unter „%1“ gespeichert.",
                      io::EscapeControls(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()))),
           window_);
}

void CaseFlow::ConnectNewCaseForm(TNewCaseForm& form) {
    connect(&form, &TNewCaseForm::procedureStarting, this, [](const responce& record) { ProcedureStarting(record); });
}

void CaseFlow::ConnectRatingDisplay(TPresentationForm& display) {
    connect(&display, &TPresentationForm::practiceAnswered, this, [] { PracticeAnswered(); });
    connect(&display, &TPresentationForm::answerStored, this,
            [](int conceptNo, int scaleNo, int value, ResponseTime time) {
                CaseAnswered(conceptNo, scaleNo, value, time);
            });
}

void CaseFlow::ConnectAnswersTable(TantwForm& answers) {
    connect(&answers, &TantwForm::correctionsSaved, this, [this, &answers](const RatingMatrix& before) {
        RecordCorrections(*CaseData, before, QDateTime::currentDateTime());
        CommitCorrectedCase(&answers);
    });
}

void CaseFlow::ConnectFactorSpaceChart(TfasForm& chart) {
    connect(&chart, &TfasForm::satLimitChanged, this, [this](double limit) { satLimit_ = limit; });
}

void CaseFlow::ConnectCaseLibrary(CaseLibraryForm& library, ComparisonForm& comparison) {
    library.SetOpenCaseFile(&CaseFilePath);
    comparison.SetOpenCaseFile(&CaseFilePath);
    connect(&library, &CaseLibraryForm::openCaseRequested, this, [this](const QString& path) { OpenCaseFile(path); });
    connect(&library, &CaseLibraryForm::compareRequested, &comparison,
            [&comparison](const QStringList& paths) { comparison.ShowCases(paths); });
    connect(&comparison, &ComparisonForm::openCaseRequested, this, [this, &library](const QString& path) {
        // The case's messages and windows belong in front of the main window.
        library.close();
        OpenCaseFile(path);
    });
}

} // namespace korva
