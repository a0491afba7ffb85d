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
#include "library/InvitationForm.h"
#include "platform/Dialogs.h"
#include "rating/PresentationForm.h"
#include "report/CaseReport.h"
#include "setup/NewCaseForm.h"
#include "setup/TableCaseForm.h"
#include "store/CaseStore.h"
#include "store/StationWriter.h"
#include "views/antwForm.h"
#include "views/fasForm.h"

#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <memory>

namespace korva {

using cases::ToQ;
using library::CaseLibraryForm;
using library::ComparisonForm;
using library::InvitationForm;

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
    const QFileInfo caseFile(cases::CaseFilePath());
    if (!cases::CaseFilePath().isEmpty() && caseFile.absoluteDir() != QDir(cases::CasesFolder())) {
        return caseFile.absolutePath();
    }
    return DocumentsFolder();
}

} // namespace

CaseFlow::CaseFlow(QWidget* window) : QObject(window), window_(window), database_(io::CaseDatabase()) {
    if (!database_.isEmpty()) {
        cases::SetNewCaseWriter(StationWrite());
    }
}

CaseFlow::~CaseFlow() {
    cases::SetNewCaseWriter({});
}

void CaseFlow::UseCaseStore(const QString& database, std::unique_ptr<store::CaseStore> opened) {
    if (database != database_ || opened) {
        // The case under way keeps the writer it started with (caseWriter_); the next new case takes
        // the new one, opened when the first case needs it.
        writer_.reset();
        store_ = std::move(opened);
    }
    database_ = database;
    cases::SetNewCaseWriter(database_.isEmpty() ? cases::CaseWriter() : StationWrite());
    emit caseStoreChanged(StoreLocation());
}

cases::CaseWriter CaseFlow::StationWrite() {
    return [this](const responce& record, bool startNew, QString& key, QString& error) {
        if (startNew) {
            if (!OpenStation(error, true)) {
                return false;
            }
            caseWriter_ = writer_;
            caseWriter_->StartNew();
        }
        if (!caseWriter_) {
            error = QStringLiteral("Die Datenbank ist nicht geöffnet.");
            return false;
        }
        const bool written = caseWriter_->Write(record, error);
        key = caseWriter_->Key(); // also when only the outbox file failed: the case keeps its one key
        return written;
    };
}

bool CaseFlow::OpenStation(QString& error, bool newCase) {
    if (database_.isEmpty()) {
        error = QStringLiteral("Es ist keine Datenbank als Fallablage gewählt.");
        return false;
    }
    if (!store_) {
        // A new case needs nothing from the database before its first answer: while it cannot be reached,
        // the answers wait in the outbox, and the examiner hears of it after the procedure.
        std::unique_ptr<store::CaseStore> opened =
            newCase ? store::OpenStoreAwaitingDatabase(database_, error) : store::OpenStore(database_, error);
        if (!opened) {
            return false;
        }
        store_ = std::move(opened);
    }
    if (!writer_) {
        writer_ = std::make_shared<store::StationWriter>(
            store_, OutboxFolder(),
            [this](store::StationWriter::State state, const QString& message) { WriterChanged(state, message); });
    }
    return true;
}

QString CaseFlow::OutboxFolder() {
    return QFileInfo(cases::CasesFolder()).dir().filePath(QStringLiteral("outbox"));
}

void CaseFlow::WriterChanged(store::StationWriter::State state, const QString& message) {
    // Nothing may cover the participant's display: told once the procedure has ended.
    pendingState_ = state;
    pendingMessage_ = message;
    if (!inProcedure_) {
        TellWriterState();
    }
}

void CaseFlow::TellWriterState() {
    if (!pendingState_) {
        return;
    }
    const store::StationWriter::State state = *pendingState_;
    pendingState_.reset();
    if (state == toldState_) {
        return;
    }
    toldState_ = state;
    if (state == store::StationWriter::State::Stored) {
        Inform(pendingMessage_, window_);
    } else {
        Warn(pendingMessage_, window_);
    }
}

bool CaseFlow::StoreReadyForNewCase() {
    if (database_.isEmpty()) {
        return true;
    }
    QString error;
    if (OpenStation(error, true)) {
        return true;
    }
    Warn(error + QStringLiteral("\n\nDer neue Fall wird nicht angelegt. Um ihn auf diesem Computer zu speichern, "
                                "wählen Sie unter „Datei“ → „Fallablage“ den Ordner."),
         window_);
    return false;
}

void CaseFlow::GiveUpStoredCase() {
    // The case in the windows no longer lives in the database: its lease goes once it is sent whole.
    if (caseWriter_ && cases::CaseStoreKey().isEmpty()) {
        caseWriter_->StartNew();
        caseWriter_.reset();
    }
}

void CaseFlow::OpenStoredCase(const QString& key) {
    if (!MayReplaceCase()) {
        return;
    }
    QString error;
    if (!OpenStation(error)) {
        Warn(error + KeptAsItWas, window_);
        return;
    }
    // Taken first, then read: what is read is what no other program changes while the case runs here.
    if (key != cases::CaseStoreKey() && !writer_->Open(key, error)) {
        Warn(error + KeptAsItWas, window_);
        return;
    }
    auto loaded = std::make_unique<responce>(*CaseData);
    io::CaseInvitation invitation;
    QString refusal;
    if (const std::optional<io::ReadError> failed = store_->Read(key, *loaded, &invitation)) {
        refusal = failed->message;
    } else if (cases::AnsweredOnline(*loaded, invitation)) {
        refusal = cases::AnsweredOnlineRefusal(key, *loaded, cases::ContinuedOnline);
    }
    if (!refusal.isEmpty()) {
        if (key != cases::CaseStoreKey()) {
            writer_->StartNew(); // the lease just taken is given up again
        }
        Warn(refusal + KeptAsItWas, window_);
        return;
    }
    caseWriter_ = writer_;
    cases::CaseOpenedFromStore(key, StationWrite());
    *CaseData = *loaded;
    CaseComplete = IsComplete(*loaded);
    ResultsReady = false;
    window_->setWindowTitle(QStringLiteral("Semantisches Differential"));
    PresentUndAuswert();
}

void CaseFlow::SendWaitingCases() {
    const QString outbox = OutboxFolder();
    if (database_.isEmpty() || QDir(outbox).entryList({QStringLiteral("*.sed")}, QDir::Files).isEmpty()) {
        return;
    }
    QString error;
    if (!OpenStation(error)) {
        // Said once; tried again now and then without a word until the database can be opened.
        if (!waitingRetry_) {
            Warn(io::Format(u"%1\n\nIm Ordner „%2“ warten Antworten aus einem früheren Lauf von Korva auf die "
                            u"Datenbank. Sie sind nicht verloren: Korva sendet sie, sobald die Datenbank wieder "
                            u"erreichbar ist.",
                            error, io::EscapeControls(QDir::toNativeSeparators(outbox))),
                 window_);
            waitingRetry_ = new QTimer(this);
            waitingRetry_->setInterval(30000);
            connect(waitingRetry_, &QTimer::timeout, this, [this] { SendWaitingCases(); });
            waitingRetry_->start();
        }
        return;
    }
    if (waitingRetry_) {
        waitingRetry_->stop();
    }
    int resumed = 0;
    for (const QString& key : store::StationWriter::WaitingKeys(outbox, store_->Location())) {
        auto record = std::make_unique<responce>();
        if (!io::ReadCaseFile(store::StationWriter::OutboxFile(outbox, key), *record)) {
            writer_->Resume(key, *record);
            ++resumed;
        }
    }
    if (resumed == 0) {
        return;
    }
    // Once the database holds them, the examiner hears of it (of a failure, from the writer).
    auto* settled = new QTimer(this);
    settled->setInterval(500);
    const std::weak_ptr<store::StationWriter> writer = writer_;
    connect(settled, &QTimer::timeout, this, [this, settled, writer, resumed] {
        const std::shared_ptr<store::StationWriter> w = writer.lock();
        if (!w || !w->Flush(0)) {
            if (!w) {
                settled->deleteLater();
            }
            return;
        }
        settled->deleteLater();
        settled->stop();
        pendingState_ = store::StationWriter::State::Stored;
        pendingMessage_ =
            resumed == 1
                ? io::Format(u"Die Antworten eines Falls aus einem früheren Lauf von Korva sind jetzt in der "
                             u"Datenbank %1 gespeichert.",
                             w->StoreName())
                : io::Format(u"Die Antworten von %1 Fällen aus einem früheren Lauf von Korva sind jetzt in der "
                             u"Datenbank %2 gespeichert.",
                             resumed, w->StoreName());
        toldState_ = store::StationWriter::State::Waiting; // told even if the writer never waited in this run
        if (!inProcedure_) {
            TellWriterState();
        }
    });
    settled->start();
}

void CaseFlow::TellWhatWaits() {
    for (const std::shared_ptr<store::StationWriter>& writer : {caseWriter_, writer_}) {
        if (writer && !writer->Flush(2000)) {
            Inform(io::Format(u"Antworten warten noch auf die Datenbank %1. Sie sind nicht verloren: Sie liegen im "
                              u"Ordner „%2“, und Korva sendet sie beim nächsten Start, sobald die Datenbank "
                              u"erreichbar ist.",
                              writer->StoreName(), io::EscapeControls(QDir::toNativeSeparators(OutboxFolder()))),
                   window_);
            return;
        }
    }
}

QString CaseFlow::StoreLocation() const {
    return database_.isEmpty() ? cases::CasesFolder() : database_;
}

bool CaseFlow::MayReplaceCase() {
    if (!cases::CaseUnsaved()) {
        return true;
    }
    const QString file = io::EscapeControls(QDir::toNativeSeparators(cases::UnsavedCaseFile()));
    const QString question =
        io::Format(u"Der Fall im Speicher ist nicht gespeichert: Er ließ sich nicht unter „%1“ schreiben.\n"
                   u"Speichern Sie ihn zuerst mit „Fall speichern“ an einem anderen Ort; sonst gehen seine Antworten "
                   u"verloren.\n\nSoll der Fall verworfen werden?",
                   file);
    if (platform::AskNoByDefault(question, window_) != platform::MessageButton::Yes) {
        return false;
    }
    cases::MarkCaseSaved(); // given up: not asked about again
    return true;
}

void CaseFlow::NewCase() {
    if (!MayReplaceCase()) {
        return;
    }
    if (!StoreReadyForNewCase()) {
        return;
    }
    window_->setWindowTitle(QStringLiteral("Semantisches Differential"));
    cases::BeginNewCase();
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
            cases::BeginAutosave();
            inProcedure_ = true;
            // An opened case is continued with its own data and lists; its answers belong to them.
            const int shown = cases::CaseWasOpened() ? NewCaseForm->ShowCase() : NewCaseForm->ShowModal();
            inProcedure_ = false;
            if (shown == QDialog::Accepted) {
                // The procedure has ended: now the examiner may hear that saving failed.
                if (const std::optional<io::WriteError> failed = cases::FinishAutosave()) {
                    Warn(failed->message, window_);
                }
            } else {
                cases::StopAutosave();
            }
            GiveUpStoredCase();
            // And how the database took the answers, if that changed meanwhile.
            TellWriterState();
        }
        if (!CaseComplete) {
            if (ResultsReady && !cases::SameCase(before, *CaseData)) {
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
    if (!cases::CaseOpened(path, refusal)) {
        Warn(refusal + KeptAsItWas, window_);
        return;
    }
    GiveUpStoredCase();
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
    if (!StoreReadyForNewCase()) {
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
    const std::optional<io::WriteError> failed = cases::CaseImported(*CaseData);
    GiveUpStoredCase();
    if (failed) {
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
    const std::optional<io::WriteError> failed = cases::SaveCase(record);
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
    if (!cases::CaseToSave(record)) {
        Inform(NoCaseText, window_);
        return;
    }
    // The case's own file or the cases folder: never the folder the dialog was used in last, which may
    // be another study's.
    QString path = platform::GetSaveFileName(window_, dialogFilter, cases::ProposedCaseFilePath(),
                                             QStringLiteral("Fall speichern"));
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
        cases::CaseAnsweredOnline(
            path, error,
            QStringLiteral("Damit keine Antwort aus dem Browser verloren geht, wird die Datei hier "
                           "nicht ersetzt."))) {
        Warn(error + kept, window_);
        return;
    }
    // Its own file keeps its invitation; any other gets a copy that is none.
    if (const std::optional<io::WriteError> failed = cases::SaveCaseTo(path, record)) {
        Warn(failed->message + kept, window_);
        return;
    }
    cases::MarkCaseSaved();
}

void CaseFlow::WriteReport(const QString& dialogFilter) {
    const QString suggested = QFileInfo(cases::ProposedCaseFileName()).completeBaseName() + QStringLiteral(".pdf");
    QString path = platform::GetSaveFileName(window_, dialogFilter, QDir(ReportFolder()).filePath(suggested),
                                             QStringLiteral("Bericht speichern"));
    if (path.isEmpty()) {
        return;
    }
    if (QFileInfo(path).suffix().isEmpty()) {
        path += QStringLiteral(".pdf");
    }
    // Never over the case's own file.
    const QStringList inputs = cases::CaseFilePath().isEmpty() ? QStringList() : QStringList{cases::CaseFilePath()};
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
    connect(&form, &TNewCaseForm::procedureStarting, this,
            [](const responce& record) { cases::ProcedureStarting(record); });
}

void CaseFlow::ConnectRatingDisplay(TPresentationForm& display) {
    connect(&display, &TPresentationForm::practiceAnswered, this, [] { cases::PracticeAnswered(); });
    connect(&display, &TPresentationForm::answerStored, this,
            [](int conceptNo, int scaleNo, int value, ResponseTime time) {
                cases::CaseAnswered(conceptNo, scaleNo, value, time);
            });
}

void CaseFlow::ConnectAnswersTable(TantwForm& answers) {
    connect(&answers, &TantwForm::correctionsSaved, this, [this, &answers](const RatingMatrix& before) {
        cases::RecordCorrections(*CaseData, before, QDateTime::currentDateTime());
        CommitCorrectedCase(&answers);
    });
}

void CaseFlow::ConnectFactorSpaceChart(TfasForm& chart) {
    connect(&chart, &TfasForm::satLimitChanged, this, [this](double limit) { satLimit_ = limit; });
}

void CaseFlow::ConnectCaseLibrary(CaseLibraryForm& library, ComparisonForm& comparison) {
    // The library names a database's case by its key, a folder's by its file.
    library.SetOpenCaseFile(
        [&library] { return library.OnDatabase() ? cases::CaseStoreKey() : cases::CaseFilePath(); });
    comparison.SetOpenCaseFile(&cases::CaseFilePath);
    connect(&library, &CaseLibraryForm::openCaseRequested, this, [this](const QString& path) { OpenCaseFile(path); });
    connect(&library, &CaseLibraryForm::openStoredCaseRequested, this,
            [this](const QString& key) { OpenStoredCase(key); });
    connect(&library, &CaseLibraryForm::compareRequested, &comparison,
            [&comparison](const QStringList& paths) { comparison.ShowCases(paths); });
    connect(&comparison, &ComparisonForm::openCaseRequested, this, [this, &library](const QString& path) {
        // The case's messages and windows belong in front of the main window.
        library.close();
        OpenCaseFile(path);
    });
    // The library shows the store chosen; a folder the examiner picked there stays until another choice.
    if (!database_.isEmpty()) {
        library.SetFolder(database_);
    }
    connect(this, &CaseFlow::caseStoreChanged, &library,
            [&library](const QString& location) { library.SetFolder(location); });
}

void CaseFlow::ConnectInvitations(InvitationForm& invitations) {
    invitations.SetStoreLocation(database_);
    connect(this, &CaseFlow::caseStoreChanged, &invitations,
            [this, &invitations] { invitations.SetStoreLocation(database_); });
}

} // namespace korva
