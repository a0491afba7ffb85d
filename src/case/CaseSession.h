#pragma once
// The case in CaseData and its file. From Starten on every answer is written to disk before the next
// item appears, so that a crash, a power cut or an interruption loses nothing; the file is the one the
// case was opened from, or one per case in the user's data folder. A failing save never interrupts the
// participant: it is remembered and reported to the examiner when the procedure has ended. The case's
// file is locked (io/CaseLock.h) while it is this program's to write.

#include "analysis/CaseRecord.h"
#include "io/WriteError.h"

#include <QString>

#include <functional>
#include <optional>

namespace korva::cases {

// The rating procedure starts on `record` (the new-case form's procedureStarting): while autosaving,
// the session keeps its own copy of the case, brings it up to date with each answer below and writes it.
void ProcedureStarting(const responce& record);
// After the practice item (the display's practiceAnswered): the procedure stands at its first item and
// the times of an earlier case are gone; the case is written.
void PracticeAnswered() noexcept;
// After each answer the rating display stored (its answerStored): the answer and its time are taken
// into the session's case, which moves past the item and is written. Both do nothing unless a procedure
// of the case run is under way; they show nothing and never throw; a failure is remembered for
// FinishAutosave.
void CaseAnswered(int conceptNo, int scaleNo, int value, ResponseTime time) noexcept;

// The folder of the autosaved cases: the application data folder, subfolder "cases". Saving a case
// there makes the folder its owner's alone, unless it is a link to another folder.
QString CasesFolder();
// Whether the file at `path` is (or would be) in the cases folder, and that folder is Korva's own (not
// a link to a shared folder): then Korva keeps the folder closed to others.
bool InCasesFolder(const QString& path);

// The file of the case in CaseData: the one it was opened from or autosaved to; empty while it has
// none.
QString CaseFilePath();

// NEUER FALL: the next procedure starts a case with a file of its own. Until then the file of the
// previous case stays, for corrections of that case while its results are still shown.
void BeginNewCase();
// A case was opened from `path`: it is continued and saved there, and its lock is held so that no other
// running copy of the program opens it meanwhile; an invitation keeps its token hash and answer ids with
// every save. False with the German `refusal`, and nothing changed, when another running copy holds the
// case or it is being answered in a browser (case/OnlineCase.h).
bool CaseOpened(const QString& path, QString& refusal);
// What the refusal of a case answered in a browser says is not done: it is not continued here.
extern const QString ContinuedOnline;
// A case made from a ratings table: it gets a file of its own in the cases folder, as a new case does,
// written now and locked, and is then continued there as an opened case. Why it could not be written,
// if it could not; the session keeps the case's file name all the same.
std::optional<io::WriteError> CaseImported(const responce& record);
// Whether the case in CaseData was opened from a file and has not been replaced by a new one since.
bool CaseWasOpened();

// The case run shows the new-case form: from Starten on, answers are saved.
void BeginAutosave();
// The rating procedure has ended (completed or interrupted): saves once more and stops saving after
// answers. Why the case could not be saved, if it could not, with the message for the examiner.
std::optional<io::WriteError> FinishAutosave();
// Stops saving after answers without a last save (the form was cancelled).
void StopAutosave();

// The case to save from CaseData, or false when there is none. While results are shown the record
// holds the analysed case, which was complete, even after NEUER FALL reset its progress.
bool CaseToSave(responce& record);

// Saves `record` as the case's file now, giving the case one in the cases folder if it has none. Why it
// could not, if it could not.
std::optional<io::WriteError> SaveCase(const responce& record);
// Saves `record` at `path`, a file the examiner chose: the case's own file as SaveCase does, any other
// as a copy of the case. A copy is no invitation: the link leads to the case's own file alone.
std::optional<io::WriteError> SaveCaseTo(const QString& path, const responce& record);

// The file name proposed for the case: the name of its file, or a new one as an autosave would get
// (io/CaseFileNames.h).
QString ProposedCaseFileName();
// Where "Fall speichern" proposes to save the case: its own file, or for a case without one a new name
// in the cases folder, which is made (closed to others) if missing, so that the dialog opens there.
QString ProposedCaseFilePath();

// Whether the case in CaseData holds answers that are on no disk: its last save failed, and it has
// not been saved since (also not with "Fall speichern" elsewhere). Replacing such a case loses them.
bool CaseUnsaved();
// The answers in memory need no save any more: "Fall speichern" wrote the case elsewhere, or the
// examiner chose to give them up.
void MarkCaseSaved();
// Where the case should have been saved, for the question before it is replaced.
QString UnsavedCaseFile();

// A case may live in a store (the database chosen as "Fallablage") instead of a file: its saves then go
// to a writer of the store (store/StationWriter.h, which keeps them in a local file until the store holds
// them). The writer writes the whole case; `startNew` says it is a new one, which gets a key of its own;
// `key` is the case's key afterwards. False with a German message.
using CaseWriter = std::function<bool(const responce& record, bool startNew, QString& key, QString& error)>;
// New cases (from NEUER FALL or a ratings table) go to `write` from now on; an empty one sends them to files
// in the cases folder again. The case under way keeps the writer it started with.
void SetNewCaseWriter(CaseWriter write);
// A case continued from a store under `key` (its lease held by the writer): its saves go to `write`.
void CaseOpenedFromStore(const QString& key, CaseWriter write);
// The key of the case in CaseData in its store, or empty when it lives in a file (or nowhere yet).
QString CaseStoreKey();

// Forgets everything about the case's file and saving and gives up its lock: at the end of the program.
void ResetCaseSession();

struct CaseSessionState;

// A case session of its own (no file, nothing saved, no lock), which the functions above use while it
// lives instead of the program's: a test makes one, so that it neither finds nor leaves anything in the
// program's session. Scopes nest; the last one made is used.
class CaseSessionScope {
public:
    CaseSessionScope();
    ~CaseSessionScope(); // gives up its lock
    CaseSessionScope(const CaseSessionScope&) = delete;
    CaseSessionScope& operator=(const CaseSessionScope&) = delete;

private:
    CaseSessionState* state_;
    CaseSessionState* previous_;
};

} // namespace korva::cases
