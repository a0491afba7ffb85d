/*
 * Keeps cases as files in one folder that several threads and programs may use at once. A key
 * becomes a path through PathOf, and an empty path ends the call. AppendAnswer and Correct take
 * the mutex for the key, then the case's file lock, read the case afresh, change it in memory and
 * write it back; Save relies on the lock in the caller's lease instead. Tokens are found through
 * an index in memory, which has a mutex of its own and is filled by Create and by scans of the
 * folder.
 */
#include "store/FolderStore.h"

#include "io/CaseFile.h"
#include "io/CaseFileNames.h"
#include "io/CaseLock.h"
#include "io/FileAccess.h"
#include "io/Format.h"
#include "io/PrivateFiles.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>

#include <algorithm>
#include <memory>
#include <optional>

namespace korva::store {

namespace {

// Owns the file lock, so the case stays held for as long as the caller keeps the lease.
class FolderLease final : public CaseLease {
public:
    std::unique_ptr<io::CaseLock> lock = std::make_unique<io::CaseLock>();
};

class FolderWatch final : public StoreWatch {
public:
    // The connection has no receiver object, so it lasts as long as the watcher, and destroying
    // the watch ends the calls. Only the folder is watched, so `changed` is not told which case it
    // was.
    FolderWatch(const QString& folder, std::function<void()> changed) {
        watcher_.addPath(folder);
        QObject::connect(&watcher_, &QFileSystemWatcher::directoryChanged,
                         [changed = std::move(changed)] { changed(); });
    }

private:
    QFileSystemWatcher watcher_;
};

QString Quoted(const QString& text) {
    return io::Format(u"„%1“", io::EscapeControls(QDir::toNativeSeparators(text)));
}

// Stores the answer in `record` when it is the item due, as the rating display does.
void Apply(responce& record, io::CaseInvitation& invitation, const Answer& answer) {
    // The numbers index the arrays directly and are cast to a byte below, so AppendAnswer checks
    // them against NextOf before it calls this.
    record.Ratings[answer.Concept][answer.Scale] = static_cast<std::uint8_t>(answer.Value);
    record.ResponseTimes[answer.Concept][answer.Scale] = answer.Ms;
    invitation.AnswerIds.push_back(io::AnswerId{answer.Concept, answer.Scale, answer.ClientId});
    record.CurConcept = static_cast<std::uint8_t>(answer.Concept);
    record.CurScale = static_cast<std::uint8_t>(answer.Scale + 1);
    // Past the last scale the position moves to the next concept. With 3 concepts of 10 scales,
    // answering concept 2, scale 10 gives concept 3, scale 1; answering concept 3, scale 10 gives
    // concept 4, scale 11, the position after the last item.
    if (record.CurScale > record.ScaleCount) {
        ++record.CurConcept;
        record.CurScale =
            record.CurConcept > record.ConceptCount ? static_cast<std::uint8_t>(record.ScaleCount + 1) : 1;
    }
}

AppendResult Result(AppendResult::Status status, const responce& record, QString message = {}) {
    return AppendResult{status, NextOf(record), io::AnsweredCount(record), TotalItems(record), std::move(message)};
}

// The answer to `answer` when the case as read settles it without a write: its id was stored before, or
// every item is answered already.
std::optional<AppendResult> Settled(const responce& record, const io::CaseInvitation& invitation,
                                    const Answer& answer) {
    // Looked up before the check for completion, so that the last answer sent again is reported as
    // Repeated and not as Complete.
    const auto same = std::find_if(invitation.AnswerIds.begin(), invitation.AnswerIds.end(),
                                   [&answer](const io::AnswerId& a) { return a.Id == answer.ClientId; });
    if (same != invitation.AnswerIds.end()) {
        // The same id for another item is no repetition: the sender is confused, and told what is due.
        const bool sameItem = same->Concept == answer.Concept && same->Scale == answer.Scale;
        return Result(sameItem ? AppendResult::Status::Repeated : AppendResult::Status::NotNext, record);
    }
    if (NextOf(record).Done()) {
        return Result(AppendResult::Status::Complete, record);
    }
    return std::nullopt;
}

} // namespace

// An absolute path keeps the store on the same folder when the working directory changes. The
// folder need not exist yet: Create and Import make it.
FolderStore::FolderStore(const QString& folder) : folder_(QDir(folder).absolutePath()) {}

QString FolderStore::Location() const {
    return folder_;
}

// This is where a key is checked. A refused key has an empty path, which callers must test before
// they touch a file.
QString FolderStore::PathOf(const QString& key) const {
    return IsCaseKey(key) ? QDir(folder_).filePath(key) : QString();
}

// Cases share 64 mutexes by hash: hashes 2 and 66 both give slot 2, so those two cases merely wait
// for each other. A method that holds one must not call another that takes one, since the slot may
// be the same and a thread cannot lock a std::mutex twice.
std::mutex& FolderStore::CaseMutex(const QString& key) {
    return caseMutexes_[qHash(key) % caseMutexes_.size()];
}

bool FolderStore::List(std::vector<QString>& keys, QString& error) {
    const QDir dir(folder_);
    if (!dir.exists()) {
        error = io::Format(u"Den Ordner %1 gibt es nicht.", Quoted(folder_));
        return false;
    }
    if (!dir.isReadable()) {
        error = io::Format(u"Der Ordner %1 lässt sich nicht lesen.", Quoted(folder_));
        return false;
    }
    keys.clear();
    const QStringList names = dir.entryList({QStringLiteral("*.sed"), QStringLiteral("*.SED")},
                                            QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& name : names) {
        if (!PathOf(name).isEmpty()) {
            keys.push_back(name);
        }
    }
    return true;
}

// Takes no lock: a case is replaced whole, so a reader gets either the old or the new one.
std::optional<io::ReadError> FolderStore::Read(const QString& key, responce& record, io::CaseInvitation* invitation) {
    const QString path = PathOf(key);
    if (path.isEmpty()) {
        return io::ReadError{key, 0, io::Format(u"%1 ist kein Fall in %2.", Quoted(key), Quoted(folder_))};
    }
    if (invitation == nullptr) {
        return io::ReadCaseFile(path, record);
    }
    return io::ReadInvitedCase(path, record, *invitation);
}

bool FolderStore::Create(const responce& record, const io::CaseInvitation& invitation, QString& key, QString& error) {
    if (!QFileInfo(folder_).isDir()) {
        QString reason;
        if (!io::MakeFolderPrivate(folder_, reason)) {
            error = io::Format(u"Der Ordner %1 lässt sich nicht anlegen: %2", Quoted(folder_), reason);
            return false;
        }
    }
    const QString path = io::NewCaseFilePath(folder_, QString::fromStdString(record.TestDate),
                                             QString::fromStdString(record.Name), QDateTime::currentDateTime(), false);
    if (const std::optional<io::WriteError> failed = io::WriteInvitedCase(path, record, invitation)) {
        error = failed->message;
        return false;
    }
    key = QFileInfo(path).fileName();
    // Indexed at once, the token is found without a scan, and the key counts as scanned so that
    // the file is not read again for it. A case without a token is left to the next scan.
    if (!invitation.TokenSha256.empty()) {
        const std::lock_guard guard(indexMutex_);
        byTokenHash_[invitation.TokenSha256] = key;
        scanned_.insert(key);
    }
    return true;
}

// The caller must hold indexMutex_, as FindByTokenHash does, since the index, the scanned keys and
// the folder's time are changed here without a lock.
void FolderStore::ScanNewFiles() {
    // Only new files are read: a case's token never changes. The folder's time tells whether any file
    // came or went since the last look, so that guessed tokens cost no more than a stat.
    const QFileInfo info(folder_);
    const std::chrono::system_clock::time_point folderTime(
        std::chrono::milliseconds(info.lastModified().toMSecsSinceEpoch()));
    if (everScanned_ && folderTime == scannedFolderTime_) {
        return;
    }
    everScanned_ = true;
    // The time kept is the one read before the listing, so a file that arrives during the scan can
    // still show up as a change at the next look.
    scannedFolderTime_ = folderTime;
    std::vector<QString> keys;
    QString ignored;
    if (!List(keys, ignored)) {
        return;
    }
    for (const QString& key : keys) {
        if (!scanned_.insert(key).second) {
            continue;
        }
        // Read with a record each: a case is large, and a folder may hold thousands.
        auto record = std::make_unique<responce>();
        io::CaseInvitation invitation;
        if (!io::ReadInvitedCase(PathOf(key), *record, invitation) && !invitation.TokenSha256.empty()) {
            byTokenHash_[invitation.TokenSha256] = key;
        }
    }
}

std::optional<QString> FolderStore::FindByTokenHash(const std::string& tokenSha256) {
    const std::lock_guard guard(indexMutex_);
    auto found = byTokenHash_.find(tokenSha256);
    // Only a miss looks at the folder, for a case that another program or Import has added since.
    if (found == byTokenHash_.end()) {
        ScanNewFiles();
        found = byTokenHash_.find(tokenSha256);
    }
    // The table found the entry by its hash; the stored hash is compared once more in constant time.
    if (found == byTokenHash_.end() || !SameSecret(found->first, tokenSha256)) {
        return std::nullopt;
    }
    return found->second;
}

// Stores one answer if it is for the item due, and tells the sender how things stand. The order
// matters: locks first, then a fresh read, then the check for a repetition, then that of the item,
// so that two senders cannot both act on the same old state. Missing, Busy and Failed carry zero
// counts.
AppendResult FolderStore::AppendAnswer(const QString& key, const Answer& answer) {
    const QString path = PathOf(key);
    if (path.isEmpty()) {
        return AppendResult{AppendResult::Status::Missing, {}, 0, 0, {}};
    }
    const std::lock_guard turn(CaseMutex(key));
    io::CaseLock lock;
    QString refusal;
    auto stored = std::make_unique<responce>();
    responce& record = *stored;
    io::CaseInvitation invitation;
    if (lock.Acquire(path, refusal) == io::CaseLock::Outcome::HeldElsewhere) {
        // A desktop Korva that has the complete case open, to analyse or correct it, holds it for hours.
        // An answer stored before, or one to a complete case, needs no write: it is answered from the file
        // as it stands (only ever replaced whole), so that a page whose acknowledgement was lost hears it.
        if (!io::ReadInvitedCase(path, record, invitation)) {
            if (std::optional<AppendResult> settled = Settled(record, invitation, answer)) {
                return *settled;
            }
        }
        return AppendResult{AppendResult::Status::Busy, {}, 0, 0, refusal};
    }
    // Asked after the wait for the locks, because Remove may have deleted the case in the
    // meantime.
    if (!QFileInfo::exists(path)) {
        return AppendResult{AppendResult::Status::Missing, {}, 0, 0, {}};
    }
    if (const std::optional<io::ReadError> failed = io::ReadInvitedCase(path, record, invitation)) {
        return AppendResult{AppendResult::Status::Failed, {}, 0, 0, failed->message};
    }
    if (std::optional<AppendResult> settled = Settled(record, invitation, answer)) {
        return *settled;
    }
    // An answer must be for exactly the item due: with concept 2, scale 5 due, one for scale 6
    // gets NotNext, and the result names scale 5 again. A missing response time is accepted, one
    // outside 0 to MaxResponseTimeMs is not.
    const NextItem next = NextOf(record);
    if (answer.Concept != next.Concept || answer.Scale != next.Scale || answer.Value < MinRating ||
        answer.Value > MaxRating || (answer.Ms && (*answer.Ms < 0 || *answer.Ms > MaxResponseTimeMs)) ||
        !io::IsAnswerId(QString::fromStdString(answer.ClientId))) {
        return Result(AppendResult::Status::NotNext, record);
    }
    Apply(record, invitation, answer);
    if (const std::optional<io::WriteError> failed = io::WriteInvitedCase(path, record, invitation)) {
        return AppendResult{AppendResult::Status::Failed, {}, 0, 0, failed->message};
    }
    return Result(AppendResult::Status::Stored, record);
}

// Changes a rating already given and notes the change in the record. The position and the answer
// ids stay as they are, so the same answer sent again still counts as Repeated and does not undo
// the correction.
bool FolderStore::Correct(const QString& key, int conceptNo, int scaleNo, int to, QString& error) {
    const QString path = PathOf(key);
    if (path.isEmpty()) {
        error = io::Format(u"%1 ist kein Fall in %2.", Quoted(key), Quoted(folder_));
        return false;
    }
    const std::lock_guard turn(CaseMutex(key));
    io::CaseLock lock;
    if (lock.Acquire(path, error) == io::CaseLock::Outcome::HeldElsewhere) {
        return false;
    }
    auto stored = std::make_unique<responce>();
    responce& record = *stored;
    io::CaseInvitation invitation;
    if (const std::optional<io::ReadError> failed = io::ReadInvitedCase(path, record, invitation)) {
        error = failed->message;
        return false;
    }
    // The ranges come first: `||` stops there, so ItemAnswered is asked only about items within
    // the record's counts.
    if (conceptNo < 1 || conceptNo > record.ConceptCount || scaleNo < 1 || scaleNo > record.ScaleCount ||
        !io::ItemAnswered(record, conceptNo, scaleNo) || to < MinRating || to > MaxRating) {
        error = io::Format(u"Zu Begriff %1, Skala %2 steht keine Antwort, die sich auf %3 ändern ließe.",
                           QString::number(conceptNo), QString::number(scaleNo), QString::number(to));
        return false;
    }
    const int from = record.Ratings[conceptNo][scaleNo];
    // An unchanged rating succeeds without a write and without an entry in the corrections.
    if (from == to) {
        return true;
    }
    // Qt writes a local time in ISO form without its offset; converted to a fixed offset, the text
    // ends in, for example, +02:00 and stays unambiguous.
    const QDateTime now = QDateTime::currentDateTime();
    record.Corrections.push_back(Correction{
        conceptNo, scaleNo, from, to, now.toOffsetFromUtc(now.offsetFromUtc()).toString(Qt::ISODate).toStdString()});
    record.Ratings[conceptNo][scaleNo] = static_cast<std::uint8_t>(to);
    record.ResponseTimes[conceptNo][scaleNo].reset(); // it was the time of the answer replaced
    if (const std::optional<io::WriteError> failed = io::WriteInvitedCase(path, record, invitation)) {
        error = failed->message;
        return false;
    }
    return true;
}

std::unique_ptr<CaseLease> FolderStore::Lease(const QString& key, QString& refusal) {
    const QString path = PathOf(key);
    if (path.isEmpty()) {
        refusal = io::Format(u"%1 ist kein Fall in %2.", Quoted(key), Quoted(folder_));
        return nullptr;
    }
    auto lease = std::make_unique<FolderLease>();
    if (lease->lock->Acquire(path, refusal) == io::CaseLock::Outcome::HeldElsewhere) {
        return nullptr;
    }
    return lease;
}

bool FolderStore::Remove(const QString& key, QString& error) {
    const QString path = PathOf(key);
    if (path.isEmpty()) {
        error = io::Format(u"%1 ist kein Fall in %2.", Quoted(key), Quoted(folder_));
        return false;
    }
    // Under both locks, so that no AppendAnswer is between its read and its write, which would
    // bring the deleted file back.
    const std::lock_guard turn(CaseMutex(key));
    io::CaseLock lock;
    if (lock.Acquire(path, error) == io::CaseLock::Outcome::HeldElsewhere) {
        return false;
    }
    QFile file(path);
    if (!file.remove()) {
        error = io::Format(u"Der Fall %1 lässt sich nicht löschen: %2", Quoted(key), file.errorString());
        return false;
    }
    return true;
}

ImportStatus FolderStore::Import(const QString& key, const responce& record, const io::CaseInvitation& invitation,
                                 QString& error) {
    const QString path = PathOf(key);
    if (path.isEmpty()) {
        error = io::Format(u"%1 ist kein Name eines Falls.", Quoted(key));
        return ImportStatus::Failed;
    }
    if (!QFileInfo(folder_).isDir()) {
        QString reason;
        if (!io::MakeFolderPrivate(folder_, reason)) {
            error = io::Format(u"Der Ordner %1 lässt sich nicht anlegen: %2", Quoted(folder_), reason);
            return ImportStatus::Failed;
        }
    }
    // Under the case's lock, so that another program copying the same case does not write it at once.
    const std::lock_guard turn(CaseMutex(key));
    io::CaseLock lock;
    if (lock.Acquire(path, error) == io::CaseLock::Outcome::HeldElsewhere) {
        return ImportStatus::Failed;
    }
    // An existing case is not overwritten. The link is asked about separately because exists
    // follows it and says no when its target is gone.
    if (QFileInfo::exists(path) || QFileInfo(path).isSymLink()) {
        return ImportStatus::Taken;
    }
    if (const std::optional<io::WriteError> failed = io::WriteInvitedCase(path, record, invitation)) {
        error = failed->message;
        return ImportStatus::Failed;
    }
    return ImportStatus::Stored;
}

bool FolderStore::Summaries(std::vector<CaseSummary>& cases, QString& error, const Progress& progress) {
    std::vector<QString> keys;
    if (!List(keys, error)) {
        return false;
    }
    cases.clear();
    cases.reserve(keys.size());
    auto record = std::make_unique<responce>(); // a case is large: one record serves them all
    for (std::size_t i = 0; i < keys.size(); ++i) {
        // For 3 cases the progress is called with 0, 1 and 2 of 3, before each read. A false from
        // it ends the list with an empty error, which tells a cancelled call from a failed one.
        if (progress && !progress(static_cast<int>(i), static_cast<int>(keys.size()))) {
            error.clear();
            return false;
        }
        CaseSummary& c = cases.emplace_back();
        c.key = keys[i];
        const QString path = PathOf(c.key);
        c.lastChange = QFileInfo(path).lastModified();
        io::CaseInvitation invitation;
        // An unreadable case does not end the list: its entry keeps the key, the time and the
        // error.
        if (const std::optional<io::ReadError> failed = io::ReadInvitedCase(path, *record, invitation)) {
            c.error = failed->message;
            continue;
        }
        c.name = QString::fromStdString(record->Name);
        c.birthDate = QString::fromStdString(record->BirthDate);
        c.testDate = QString::fromStdString(record->TestDate);
        c.scales = record->ScaleCount;
        c.concepts = record->ConceptCount;
        c.answered = io::AnsweredCount(*record);
        c.invited = !invitation.TokenSha256.empty();
    }
    return true;
}

bool FolderStore::Reachable(QString& why) {
    if (QFileInfo(folder_).isDir()) {
        return true;
    }
    why = io::Format(u"Den Ordner %1 gibt es nicht (mehr).", Quoted(folder_));
    return false;
}

bool FolderStore::Save(const QString& key, const responce& record, CaseLease& lease, QString& error) {
    (void)lease; // the case's lock is held by it; this process's writers still take turns
    const QString path = PathOf(key);
    if (path.isEmpty()) {
        error = io::Format(u"%1 ist kein Fall in %2.", Quoted(key), Quoted(folder_));
        return false;
    }
    const std::lock_guard turn(CaseMutex(key));
    // The invitation and the ids of answers that still stand are kept.
    auto stored = std::make_unique<responce>();
    io::CaseInvitation invitation;
    if (QFileInfo::exists(path) && io::ReadInvitedCase(path, *stored, invitation)) {
        invitation = {};
    }
    // An id whose item the new record leaves unanswered is dropped; otherwise Settled would take
    // an answer sent again under that id for a repetition, and the item would stay open.
    std::erase_if(invitation.AnswerIds,
                  [&](const io::AnswerId& a) { return !io::ItemAnswered(record, a.Concept, a.Scale); });
    if (const std::optional<io::WriteError> failed = io::WriteInvitedCase(path, record, invitation)) {
        error = failed->message;
        return false;
    }
    return true;
}

std::unique_ptr<StoreWatch> FolderStore::Watch(std::function<void()> changed) {
    return std::make_unique<FolderWatch>(folder_, std::move(changed));
}

} // namespace korva::store
