#pragma once
// The flow of a case, in one place: NEUER FALL with the new-case form and the rating display, opening
// a case file (a complete case is analysed, an interrupted one continued) or a ratings table, the analysis and its
// messages, corrections from the answers table, saving the case under a chosen name and writing its
// report. The main window's commands start these steps; the rating display and the answers table
// tell by signals what happened, which Connect... wires to the case.

#include "case/CaseSession.h"
#include "store/StationWriter.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class QTimer;
class QWidget;

namespace korva {

class TNewCaseForm;
class TPresentationForm;
class TantwForm;
class TfasForm;

namespace library {
class CaseLibraryForm;
class ComparisonForm;
class InvitationForm;
} // namespace library

namespace store {
class CaseStore;
}

class CaseFlow : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CaseFlow)
public:
    // `window` is the main window: the flow's messages belong to it, and its caption names the case.
    explicit CaseFlow(QWidget* window);
    ~CaseFlow() override;

    static const QString NoCaseText;

    // Whether the case in memory may be replaced (or the program end): true unless its answers are on
    // no disk (its saving failed) and the examiner, asked, keeps them (Nein, the default) to save them
    // with "Fall speichern" first.
    bool MayReplaceCase();

    // NEUER FALL: the progress of the case is reset and PresentUndAuswert runs.
    void NewCase();
    // Shows the new-case form unless the case in CaseData is already complete (with the case's own data
    // and lists for an opened case, to be continued), then analyses a complete case and reports the
    // outcome. From Starten on the case is saved after every answer.
    void PresentUndAuswert();
    // Analyses the complete case in CaseData, sets ResultsReady and reports the outcome.
    void AnalyseCase();
    // Opens a case file picked by the open-case command or named on the command line: a complete case
    // is analysed, an interrupted one is continued in the new-case form; a scale list goes to
    // OpenScaleList. A file that cannot be read is reported and changes nothing.
    void OpenCaseFile(const QString& path);
    // A scale list (*.SKA) picked with the open-case command: NEUER FALL, with the list's scales in the
    // form instead of the default ones. A list that cannot be read, or is too short for a case, is
    // reported and changes nothing.
    void OpenScaleList(const QString& path);
    // "Tabelle öffnen": reads the ratings table at `path`, asks for the participant's data, saves the
    // case to a file of its own in the cases folder and analyses it as an opened complete case. A table
    // that cannot be read or analysed is reported, and Abbrechen in the form; either changes nothing.
    void OpenTable(const QString& path);
    // After the examiner corrected answers in CaseData->Ratings: saves the case to its file and analyses
    // it again, with the same messages as after a rating procedure. Returns false when the case could
    // not be saved (the examiner has been told, in a box of `parent`); the corrected answers stay in
    // CaseData either way.
    bool CommitCorrectedCase(QWidget* parent);
    // Saves the case in memory under a name the examiner picks with a dialog of `dialogFilter`.
    void SaveCaseAs(const QString& dialogFilter);
    // Writes the report of the case and its results as PDF, to a file the examiner picks.
    void WriteReport(const QString& dialogFilter);

    // The case the form starts the rating procedure on is the one the case session saves after answers.
    void ConnectNewCaseForm(TNewCaseForm& form);
    // Every answer the display stores is saved at once (the case session's autosave).
    void ConnectRatingDisplay(TPresentationForm& display);
    // Corrections saved in the table are recorded in the case (case/Corrections.h), saved to the case's
    // file and analysed.
    void ConnectAnswersTable(TantwForm& answers);
    // The saturation limit the examiner leaves in the factor-space chart labels the chart of the report.
    void ConnectFactorSpaceChart(TfasForm& chart);
    // A case chosen in the library, or a mean case just saved in the comparison, opens as "Fall öffnen"
    // opens it; cases chosen for comparing are compared.
    void ConnectCaseLibrary(library::CaseLibraryForm& library, library::ComparisonForm& comparison);
    // The invitations go into the store chosen.
    void ConnectInvitations(library::InvitationForm& invitations);

    // "Fallablage": the windows keep their cases in Korva's cases folder, or, while `database` is not
    // empty, in that database; `opened` is the store already opened with it, if any.
    void UseCaseStore(const QString& database, std::unique_ptr<store::CaseStore> opened);
    // Where the windows keep their cases now: the cases folder's path or the database's URI.
    QString StoreLocation() const;
    // Continues the case `key` of the database chosen, as OpenCaseFile continues a file: its lease is
    // taken (another station's or server's refuses it, with a message) and its answers and corrections
    // are written back there.
    void OpenStoredCase(const QString& key);
    // Cases whose answers a run of the program that ended before the database took them left in the
    // outbox: they are sent now, or as soon as the database is back.
    void SendWaitingCases();
    // At the end of the program: answers that the database has not taken yet (after a moment's wait) are
    // said to wait in the outbox for the next start.
    void TellWhatWaits();
    // The folder of the answers that wait for the database: beside Korva's cases folder.
    static QString OutboxFolder();
    // The station's writer into the database (null while the cases folder is chosen or the database has
    // not been opened yet).
    store::StationWriter* Writer() const { return writer_.get(); }

signals:
    // The examiner chose another "Fallablage" (its location as StoreLocation gives it).
    void caseStoreChanged(const QString& location);

private:
    // Opens the database chosen and its writer, unless they are open. False with a German message. For a
    // `newCase` a database that cannot be reached now is opened all the same (it is written once it is back).
    bool OpenStation(QString& error, bool newCase = false);
    // The writer tells how the database takes the answers: told at once, or after the rating procedure.
    void WriterChanged(store::StationWriter::State state, const QString& message);
    void TellWriterState();
    // Whether a new case can be kept where the examiner chose; says why not (in a box) when it cannot.
    bool StoreReadyForNewCase();
    // The session's writer of a case in the database: a new case takes the writer open now.
    cases::CaseWriter StationWrite();
    // The case in the windows lives in a file now: the database's case before it is let go.
    void GiveUpStoredCase();

    QWidget* window_;
    double satLimit_ = 0.5;                   // as the factor-space chart starts
    QString database_;                        // the database chosen, or empty for the cases folder
    std::shared_ptr<store::CaseStore> store_; // the database, once opened
    std::shared_ptr<store::StationWriter> writer_;
    std::shared_ptr<store::StationWriter> caseWriter_; // the writer of the case in the windows
    bool inProcedure_ = false;                         // the new-case form or the rating display is up: no message now
    store::StationWriter::State toldState_ = store::StationWriter::State::Stored;
    std::optional<store::StationWriter::State> pendingState_; // a change not told yet, and its message
    QString pendingMessage_;
    QTimer* waitingRetry_ = nullptr; // tries again to send what an earlier run left waiting
};

} // namespace korva
