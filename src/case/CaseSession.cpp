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

namespace korva {

namespace {

// The session's own functions answer as before, with the whole message of a failed write.
bool Written(const std::optional<io::WriteError>& failed, QString& error) {
    if (failed) {
        error = failed->message;
    }
    return !failed;
}

struct Session {
    QString path;         // the case's file; empty until its first save
    bool exists = false;  // CaseData holds a started or opened case
    bool opened = false;  // the case came from a file and is continued there
    bool pending = false; // NEUER FALL: the next save starts the new case's own file
    bool armed = false;   // a procedure of the case run is under way: answers are saved
    bool lastSaveFailed = false;
    QString lastError;
    bool unsaved = false;    // the answers in memory are on no disk
    bool lockWanted = false; // a new file was given to the case: lock it once its folder exists
    // The invitation of the case's file (its token hash and the ids of the answers from the browser):
    // written with every save to that file, so that the link keeps leading to the case.
    io::CaseInvitation invitation;
    // The case of the procedure under way, as the answers reported: what the autosave writes.
    std::unique_ptr<responce> rated;
    // A case that lives in a store: its key there (empty until its first save) and its writer.
    bool stored = false;
    QString key;
    CaseWriter write;
};

Session g;
// Where new cases go: empty, a file in the cases folder.
CaseWriter newCaseWriter;
// Held while the case's file is this program's to write: opened, or given to a new case.
io::CaseLock lock;

// A file in the cases folder that no other case uses yet, named as the settings say.
QString NewCasePath(const responce& record) {
    return io::NewCaseFilePath(CasesFolder(), ToQ(record.TestDate), ToQ(record.Name), QDateTime::currentDateTime(),
                               io::NamesInFileNames());
}

// The folder of a case's file is made for it; the cases folder is made, or kept, its owner's alone
// whatever the umask. A cases folder that cannot be closed to others still takes the case: the file
// itself is private, and a refused save would lose the answers in a crash.
bool MakeFolderOf(const QString& path, QString& error) {
    const QString folder = QFileInfo(path).absolutePath();
    // Checked first: the autosave comes here after every answer, and on Windows closing a folder
    // rewrites the access lists of every file in it.
    if (InCasesFolder(path) && (!QFileInfo::exists(folder) || io::ReadableByOthers(folder))) {
        QString ignored;
        io::MakeFolderPrivate(folder, ignored);
    }
    if (QFileInfo(folder).isDir() || QDir().mkpath(folder)) {
        return true;
    }
    error = io::Format(u"Der Fall lässt sich nicht unter „%1“ speichern: Der Ordner „%2“ lässt sich nicht "
                       "anlegen.",
                       io::EscapeControls(QDir::toNativeSeparators(path)),
                       io::EscapeControls(QDir::toNativeSeparators(folder)));
    return false;
}

bool WriteToCaseFile(const responce& record, QString& error) {
    if (!g.stored && g.path.isEmpty() && newCaseWriter) {
        g.stored = true;
        g.write = newCaseWriter;
        g.key.clear();
        lock.Release(); // the previous case's file is no longer this program's to write
    }
    if (g.stored) {
        return g.write(record, g.key.isEmpty(), g.key, error);
    }
    if (g.path.isEmpty()) {
        g.path = NewCasePath(record);
        g.invitation = {};
        g.lockWanted = true;
        lock.Release(); // the previous case's file is no longer this program's to write
    }
    if (!MakeFolderOf(g.path, error)) {
        return false;
    }
    if (g.lockWanted) {
        // The name is new, so no other program holds it; the lock keeps it so while the case runs.
        g.lockWanted = false;
        QString refusal;
        lock.Acquire(g.path, refusal);
    }
    return Written(io::WriteInvitedCase(g.path, record, g.invitation), error);
}

bool Save(const responce& record, QString& error) {
    const bool saved = WriteToCaseFile(record, error);
    g.unsaved = !saved;
    return saved;
}

// A save while the procedure runs: its outcome is kept for the report afterwards.
void Autosave() {
    if (g.pending) {
        g.pending = false;
        g.path.clear();
        g.invitation = {};
        g.stored = false;
        g.key.clear();
        g.write = {};
    }
    g.exists = true;
    QString error;
    g.lastSaveFailed = !Save(*g.rated, error);
    g.lastError = error;
}

// Brings the rated case up to date and saves it, while a procedure is under way.
template <typename Change> void AfterAnswer(Change change) noexcept {
    try {
        if (g.armed && g.rated) {
            change(*g.rated);
            Autosave();
        }
    } catch (const std::bad_alloc&) {
        // Nothing may reach the rating display; the examiner hears of it afterwards. A literal text
        // takes no memory.
        g.lastSaveFailed = true;
        g.lastError = QStringLiteral("Der Arbeitsspeicher des Computers reicht nicht aus.");
        g.unsaved = true;
    }
}

} // namespace

const QString ContinuedOnline = QStringLiteral("Damit sich die Antworten aus dem Browser und die hier gegebenen "
                                               "nicht überschreiben, wird er hier nicht fortgesetzt.");

void ProcedureStarting(const responce& record) {
    if (g.armed) {
        g.rated = std::make_unique<responce>(record);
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
    return g.path;
}

void BeginNewCase() {
    g.pending = true;
    g.exists = false;
    g.opened = false;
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
    if (lock.Acquire(path, refusal) == io::CaseLock::Outcome::HeldElsewhere) {
        return false;
    }
    g = Session{};
    g.path = QFileInfo(path).absoluteFilePath();
    g.exists = true;
    g.opened = true;
    g.invitation = std::move(invitation);
    return true;
}

bool CaseImported(const responce& record, QString& error) {
    g = Session{};
    g.exists = true;
    g.opened = true;
    return Save(record, error); // releases the previous case's lock and takes the new file's
}

bool CaseWasOpened() {
    return g.opened;
}

void BeginAutosave() {
    g.armed = true;
    g.rated.reset();
    g.lastSaveFailed = false;
    g.lastError.clear();
}

QString FinishAutosave() {
    if (!g.armed || !g.rated) {
        g.armed = false;
        return {};
    }
    Autosave();
    g.armed = false;
    g.rated.reset();
    if (!g.lastSaveFailed) {
        return {};
    }
    return io::Format(u"Der Fall konnte während des Semantischen Differentials nicht gespeichert werden.\n\n%1\n\n"
                      "Die Antworten sind nicht verloren: Sie sind im Speicher des Programms. Speichern Sie den "
                      "Fall jetzt mit „Fall speichern“ an einem anderen Ort.",
                      g.lastError);
}

void StopAutosave() {
    g.armed = false;
    g.rated.reset();
}

bool CaseToSave(responce& record) {
    if (CaseData == nullptr || (!ResultsReady && !g.exists)) {
        return false;
    }
    record = *CaseData;
    if (ResultsReady) {
        MarkComplete(record);
    }
    return true;
}

bool SaveCase(const responce& record, QString& error) {
    return Save(record, error);
}

bool SaveCaseTo(const QString& path, const responce& record, QString& error) {
    if (!g.path.isEmpty() && QFileInfo::exists(path) &&
        QFileInfo(path).canonicalFilePath() == QFileInfo(g.path).canonicalFilePath()) {
        return Save(record, error);
    }
    return Written(io::WriteCaseFile(path, record), error);
}

QString ProposedCaseFileName() {
    if (!g.path.isEmpty()) {
        return QFileInfo(g.path).fileName();
    }
    return QFileInfo(NewCasePath(*CaseData)).fileName();
}

QString ProposedCaseFilePath() {
    if (!g.path.isEmpty()) {
        return g.path;
    }
    const QString path = NewCasePath(*CaseData);
    QString ignored; // a folder that cannot be made: the dialog starts in the nearest one that exists
    MakeFolderOf(path, ignored);
    return path;
}

bool CaseUnsaved() {
    return g.unsaved;
}

void MarkCaseSaved() {
    g.unsaved = false;
}

QString UnsavedCaseFile() {
    return g.stored ? g.key : g.path;
}

void SetNewCaseWriter(CaseWriter write) {
    newCaseWriter = std::move(write);
}

void CaseOpenedFromStore(const QString& key, CaseWriter write) {
    lock.Release();
    g = Session{};
    g.exists = true;
    g.opened = true;
    g.stored = true;
    g.key = key;
    g.write = std::move(write);
}

QString CaseStoreKey() {
    return g.stored ? g.key : QString();
}

void ResetCaseSession() {
    g = Session{};
    newCaseWriter = {};
    lock.Release();
}

} // namespace korva
