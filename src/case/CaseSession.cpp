#include "case/CaseSession.h"

#include "analysis/CaseRecord.h"
#include "case/CaseState.h"
#include "case/OnlineCase.h"
#include "case/Text.h"
#include "io/CaseFile.h"
#include "io/CaseFileNames.h"
#include "io/CaseInvitation.h"
#include "io/CaseLock.h"
#include "io/FileAccess.h"
#include "io/Format.h"
#include "io/Preferences.h"
#include "io/PrivateFiles.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <memory>
#include <new>

namespace korva::cases {

// What the session knows of the case and its file, where new cases go, and the lock, held while the
// case's file is this program's to write: opened, or given to a new case.
struct CaseSessionState {
    struct Session {
        QString path;                              // the case's file; empty until its first save
        bool exists = false;                       // CaseData holds a started or opened case
        bool opened = false;                       // the case came from a file and is continued there
        bool pending = false;                      // NEUER FALL: the next save starts the new case's own file
        bool armed = false;                        // a procedure of the case run is under way: answers are saved
        std::optional<io::WriteError> lastFailure; // of the last autosave
        bool unsaved = false;                      // the answers in memory are on no disk
        bool lockWanted = false;                   // a new file was given to the case: lock it once its folder exists
        // The invitation of the case's file (its token hash and the ids of the answers from the browser):
        // written with every save to that file, so that the link keeps leading to the case.
        io::CaseInvitation invitation;
        // The case of the procedure under way, as the answers reported: what the autosave writes.
        std::unique_ptr<responce> rated;
        // A case that lives in a store: its key there (empty until its first save) and its writer.
        bool stored = false;
        QString key;
        CaseWriter write;
    } session;
    // Where new cases go: empty, a file in the cases folder.
    CaseWriter newCaseWriter;
    io::CaseLock lock;
};

namespace {

CaseSessionState programState;
CaseSessionState* current = &programState; // a CaseSessionScope's while one lives

using Session = CaseSessionState::Session;

Session& S() {
    return current->session;
}
io::CaseLock& Lock() {
    return current->lock;
}

// A file in the cases folder that no other case uses yet, named as the settings say.
QString NewCasePath(const responce& record) {
    return io::NewCaseFilePath(CasesFolder(), ToQ(record.TestDate), ToQ(record.Name), QDateTime::currentDateTime(),
                               io::NamesInFileNames());
}

// The folder of a case's file is made for it; the cases folder is made, or kept, its owner's alone
// whatever the umask. A cases folder that cannot be closed to others still takes the case: the file
// itself is private, and a refused save would lose the answers in a crash.
std::optional<io::WriteError> MakeFolderOf(const QString& path) {
    const QString folder = QFileInfo(path).absolutePath();
    // Checked first: the autosave comes here after every answer, and on Windows closing a folder
    // rewrites the access lists of every file in it.
    if (InCasesFolder(path) && (!QFileInfo::exists(folder) || io::ReadableByOthers(folder))) {
        QString ignored;
        io::MakeFolderPrivate(folder, ignored);
    }
    if (QFileInfo(folder).isDir() || QDir().mkpath(folder)) {
        return std::nullopt;
    }
    io::WriteError failed;
    failed.file = path;
    failed.reason =
        io::Format(u"Der Ordner „%1“ lässt sich nicht anlegen.", io::EscapeControls(QDir::toNativeSeparators(folder)));
    failed.message = io::Format(u"Der Fall lässt sich nicht unter „%1“ speichern: %2",
                                io::EscapeControls(QDir::toNativeSeparators(path)), failed.reason);
    return failed;
}

std::optional<io::WriteError> WriteToCaseFile(const responce& record) {
    if (!S().stored && S().path.isEmpty() && current->newCaseWriter) {
        S().stored = true;
        S().write = current->newCaseWriter;
        S().key.clear();
        Lock().Release(); // the previous case's file is no longer this program's to write
    }
    if (S().stored) {
        QString error;
        if (S().write(record, S().key.isEmpty(), S().key, error)) {
            return std::nullopt;
        }
        return io::WriteError{S().key, error, error};
    }
    if (S().path.isEmpty()) {
        S().path = NewCasePath(record);
        S().invitation = {};
        S().lockWanted = true;
        Lock().Release(); // the previous case's file is no longer this program's to write
    }
    if (std::optional<io::WriteError> failed = MakeFolderOf(S().path)) {
        return failed;
    }
    if (S().lockWanted) {
        // The name is new, so no other program holds it; the lock keeps it so while the case runs.
        S().lockWanted = false;
        QString refusal;
        Lock().Acquire(S().path, refusal);
    }
    return io::WriteInvitedCase(S().path, record, S().invitation);
}

std::optional<io::WriteError> Save(const responce& record) {
    std::optional<io::WriteError> failed = WriteToCaseFile(record);
    S().unsaved = failed.has_value();
    return failed;
}

// A save while the procedure runs: its outcome is kept for the report afterwards.
void Autosave() {
    if (S().pending) {
        S().pending = false;
        S().path.clear();
        S().invitation = {};
        S().stored = false;
        S().key.clear();
        S().write = {};
    }
    S().exists = true;
    S().lastFailure = Save(*S().rated);
}

// Brings the rated case up to date and saves it, while a procedure is under way.
template <typename Change> void AfterAnswer(Change change) noexcept {
    try {
        if (S().armed && S().rated) {
            change(*S().rated);
            Autosave();
        }
    } catch (const std::bad_alloc&) {
        // Nothing may reach the rating display; the examiner hears of it afterwards. A literal text
        // takes no memory.
        const QString noMemory = QStringLiteral("Der Arbeitsspeicher des Computers reicht nicht aus.");
        S().lastFailure = io::WriteError{S().path, noMemory, noMemory};
        S().unsaved = true;
    }
}

} // namespace

const QString ContinuedOnline = QStringLiteral("Damit sich die Antworten aus dem Browser und die hier gegebenen "
                                               "nicht überschreiben, wird er hier nicht fortgesetzt.");

void ProcedureStarting(const responce& record) {
    if (S().armed) {
        S().rated = std::make_unique<responce>(record);
    }
}

void PracticeAnswered() noexcept {
    AfterAnswer([](responce& r) {
        r.CurConcept = 1;
        r.CurScale = 1;
        r.ResponseTimes.fill({});
    });
}

void CaseAnswered(int conceptNo, int scaleNo, int value, ResponseTime time) noexcept {
    if (conceptNo < 1 || conceptNo > MaxConcepts || scaleNo < 1 || scaleNo > MaxScales) {
        return; // no item of a case
    }
    AfterAnswer([=](responce& r) {
        r.Ratings[conceptNo][scaleNo] = static_cast<std::uint8_t>(value);
        r.ResponseTimes[conceptNo][scaleNo] = time;
        MoveProgressPast(r, conceptNo, scaleNo);
    });
}

QString CasesFolder() {
    QString base = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (base.isEmpty()) {
        base = QDir::home().filePath(QStringLiteral(".korva"));
    }
    return QDir(base).filePath(QStringLiteral("cases"));
}

bool InCasesFolder(const QString& path) {
    const QFileInfo folder(QFileInfo(path).absolutePath());
    const QFileInfo cases(CasesFolder());
    // A cases folder replaced by a link (to a lab's shared folder) is not Korva's to close: its rights
    // are those its owners gave it for the examiners who share it.
    if (cases.isSymLink()) {
        return false;
    }
    const QString canonical = folder.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(folder.absoluteFilePath()) == QDir::cleanPath(cases.absoluteFilePath())
                               : canonical == cases.canonicalFilePath();
}

QString CaseFilePath() {
    return S().path;
}

void BeginNewCase() {
    S().pending = true;
    S().exists = false;
    S().opened = false;
}

bool CaseOpened(const QString& path, QString& refusal) {
    // Read before the lock is taken, which gives up the previous case's. Nothing the server writes can
    // change what is read here meanwhile: it writes invitations only, and never a complete one.
    auto record = std::make_unique<responce>();
    io::CaseInvitation invitation;
    if (!io::ReadInvitedCase(path, *record, invitation) && AnsweredOnline(*record, invitation)) {
        refusal = AnsweredOnlineRefusal(path, *record, ContinuedOnline);
        return false;
    }
    if (Lock().Acquire(path, refusal) == io::CaseLock::Outcome::HeldElsewhere) {
        return false;
    }
    S() = Session{};
    S().path = QFileInfo(path).absoluteFilePath();
    S().exists = true;
    S().opened = true;
    S().invitation = std::move(invitation);
    return true;
}

std::optional<io::WriteError> CaseImported(const responce& record) {
    S() = Session{};
    S().exists = true;
    S().opened = true;
    return Save(record); // releases the previous case's lock and takes the new file's
}

bool CaseWasOpened() {
    return S().opened;
}

void BeginAutosave() {
    S().armed = true;
    S().rated.reset();
    S().lastFailure.reset();
}

std::optional<io::WriteError> FinishAutosave() {
    if (!S().armed || !S().rated) {
        S().armed = false;
        return std::nullopt;
    }
    Autosave();
    S().armed = false;
    S().rated.reset();
    std::optional<io::WriteError> failed = std::move(S().lastFailure);
    if (failed) {
        failed->message =
            io::Format(u"Der Fall konnte während des Semantischen Differentials nicht gespeichert werden.\n\n%1\n\n"
                       "Die Antworten sind nicht verloren: Sie sind im Speicher des Programms. Speichern Sie den "
                       "Fall jetzt mit „Fall speichern“ an einem anderen Ort.",
                       failed->message);
    }
    return failed;
}

void StopAutosave() {
    S().armed = false;
    S().rated.reset();
}

bool CaseToSave(responce& record) {
    if (CaseData == nullptr || (!ResultsReady && !S().exists)) {
        return false;
    }
    record = *CaseData;
    if (ResultsReady) {
        MarkComplete(record);
    }
    return true;
}

std::optional<io::WriteError> SaveCase(const responce& record) {
    return Save(record);
}

std::optional<io::WriteError> SaveCaseTo(const QString& path, const responce& record) {
    if (!S().path.isEmpty() && QFileInfo::exists(path) &&
        QFileInfo(path).canonicalFilePath() == QFileInfo(S().path).canonicalFilePath()) {
        return Save(record);
    }
    return io::WriteCaseFile(path, record);
}

QString ProposedCaseFileName() {
    if (!S().path.isEmpty()) {
        return QFileInfo(S().path).fileName();
    }
    return QFileInfo(NewCasePath(*CaseData)).fileName();
}

QString ProposedCaseFilePath() {
    if (!S().path.isEmpty()) {
        return S().path;
    }
    const QString path = NewCasePath(*CaseData);
    MakeFolderOf(path); // a folder that cannot be made: the dialog starts in the nearest one that exists
    return path;
}

bool CaseUnsaved() {
    return S().unsaved;
}

void MarkCaseSaved() {
    S().unsaved = false;
}

QString UnsavedCaseFile() {
    return S().stored ? S().key : S().path;
}

void SetNewCaseWriter(CaseWriter write) {
    current->newCaseWriter = std::move(write);
}

void CaseOpenedFromStore(const QString& key, CaseWriter write) {
    Lock().Release();
    S() = Session{};
    S().exists = true;
    S().opened = true;
    S().stored = true;
    S().key = key;
    S().write = std::move(write);
}

QString CaseStoreKey() {
    return S().stored ? S().key : QString();
}

void ResetCaseSession() {
    S() = Session{};
    current->newCaseWriter = {};
    Lock().Release();
}

CaseSessionScope::CaseSessionScope() : state_(new CaseSessionState), previous_(current) {
    current = state_;
}

CaseSessionScope::~CaseSessionScope() {
    current = previous_;
    delete state_; // gives up its lock
}

} // namespace korva::cases
