/*
 * Every Write puts the record first into the outbox file and then into entries_, both under
 * mutex_, and wakes the sender thread. Run picks an entry whose `written` and `stored` counts
 * differ, copies its record and lets Send bring it into the store with the mutex released, so that
 * a slow store never holds up Write. When the store has the newest count, the outbox file is
 * removed; after a failure the file and the entry stay, and Run tries again after a pause. Results
 * reach the windows through Tell, which posts them to the thread that made the writer.
 */
#include "store/StationWriter.h"

#include "io/AtomicWrite.h"
#include "io/CaseFile.h"
#include "io/CaseFileNames.h"
#include "io/FileAccess.h"
#include "io/Format.h"
#include "io/PrivateFiles.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <chrono>

namespace korva::store {

namespace {

// How long a case waits before it is sent again: the store away, or refusing it.
constexpr std::chrono::seconds RetryAway{5};
constexpr std::chrono::seconds RetryRefused{30};

// Beside each outbox file, the store it belongs to (its location as messages show it, never a password).
QString StoreNoteOf(const QString& file) {
    // For "x.sed" the note is "x.sed.ablage", which the pattern "*.sed" does not match, so
    // WaitingKeys never takes a note for a case.
    return file + QStringLiteral(".ablage");
}

QString Shown(const QString& path) {
    return io::EscapeControls(QDir::toNativeSeparators(path));
}

} // namespace

StationWriter::StationWriter(std::shared_ptr<CaseStore> store, QString outbox,
                             std::function<void(State, const QString&)> changed)
    : store_(std::move(store)), outbox_(std::move(outbox)), changed_(std::move(changed)) {
    // Started in the body, when the members that Run uses have been initialised.
    sender_ = std::thread([this] { Run(); });
}

StationWriter::~StationWriter() {
    {
        // Set under the mutex: otherwise the sender could find stopping_ false, miss the
        // notification and go on sleeping while join waits for it.
        const std::lock_guard guard(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    // A pause between tries ends at once, but a store call under way is waited for.
    sender_.join();
    // What was not sent stays in the outbox; the leases go with the connections.
}

QString StationWriter::OutboxFile(const QString& outbox, const QString& key) {
    return QDir(outbox).filePath(key);
}

// A case counts as waiting for this store only if its note holds exactly `location`. A case
// without a readable note, or with that of another store, is left out, so that it is not sent to
// the wrong database.
std::vector<QString> StationWriter::WaitingKeys(const QString& outbox, const QString& location) {
    std::vector<QString> keys;
    const QStringList names = QDir(outbox).entryList({QStringLiteral("*.sed")}, QDir::Files, QDir::Name);
    for (const QString& name : names) {
        QFile note(StoreNoteOf(OutboxFile(outbox, name)));
        if (IsCaseKey(name) && note.open(QIODevice::ReadOnly) && QString::fromUtf8(note.readAll()) == location) {
            keys.push_back(name);
        }
    }
    return keys;
}

QString StationWriter::StoreName() const {
    return store_->Location();
}

bool StationWriter::Open(const QString& key, QString& refusal) {
    // Asked for before the writer is touched and without the mutex: a refusal leaves the current
    // case as it is, and the sender can work meanwhile.
    std::unique_ptr<CaseLease> lease = store_->Lease(key, refusal);
    if (!lease) {
        return false;
    }
    const std::lock_guard guard(mutex_);
    StartNewLocked();
    Entry& entry = entries_[key];
    entry.lease = std::move(lease);
    // The store has this case already, so Send skips Import and goes straight to Save. A new entry
    // has both counts at 0, so nothing is sent before the first Write.
    entry.created = true;
    entry.current = true;
    key_ = key;
    return true;
}

void StationWriter::StartNew() {
    const std::lock_guard guard(mutex_);
    StartNewLocked();
}

// The caller holds mutex_. Erasing an entry also gives up its lease. With written 3 and stored 2
// the entry stays, no longer current, and Run forgets it once the third record is stored.
void StationWriter::StartNewLocked() {
    const auto current = entries_.find(key_);
    key_.clear();
    if (current == entries_.end()) {
        return;
    }
    current->second.current = false;
    // A case the store holds whole is given up; one still waiting is sent first, then given up.
    if (current->second.stored == current->second.written) {
        entries_.erase(current);
    }
}

bool StationWriter::Write(const responce& record, QString& error) {
    // The outbox file is written under the lock, before the sender sees the record: written after, it
    // could land once the sender had stored the record and removed the file, and stay behind as a case
    // that waits, to be sent again (older than the store's) by the next run.
    std::unique_lock guard(mutex_);
    if (key_.isEmpty()) {
        // A name no waiting case has; one that the store has already is found when it is sent.
        do {
            QString code;
            for (int i = 0; i < io::CaseCodeLength; ++i) {
                // The - 1 leaves out the array's last element, as for the closing zero of a
                // literal: for "ABC", 4 bytes, bounded(3) draws an index from 0 to 2.
                code += QLatin1Char(
                    io::CaseCodeAlphabet[QRandomGenerator::global()->bounded(int(sizeof io::CaseCodeAlphabet) - 1)]);
            }
            key_ = io::PrivateCaseFileName(QString::fromStdString(record.TestDate), QDateTime::currentDateTime(), code);
        } while (entries_.count(key_) != 0 || QFileInfo::exists(OutboxFile(outbox_, key_)));
        // As long as it is current, Run keeps the entry and its lease after a send, ready for the
        // next Write.
        entries_[key_].current = true;
    }
    const QString file = OutboxFile(outbox_, key_);
    const bool saved = WriteOutbox(file, record, error);
    Entry& entry = entries_[key_];
    // Done even if the outbox file could not be written: the record then waits in memory and is
    // still sent. A newer record replaces the older one, as each holds the whole case.
    entry.record = std::make_unique<responce>(record);
    // Tells a send already under way that it is out of date: if it carries record 4 while this
    // makes `written` 5, `stored` becomes 4 and the case is sent again.
    ++entry.written;
    guard.unlock();
    wake_.notify_all();
    return saved;
}

// Called with mutex_ held.
bool StationWriter::WriteOutbox(const QString& file, const responce& record, QString& error) {
    // The outbox file, synced before the participant sees the next item, as the cases folder's files are.
    QString reason;
    if (!QFileInfo(outbox_).isDir() && !io::MakeFolderPrivate(outbox_, reason)) {
        error = io::Format(u"Der Ordner „%1“ für die Antworten, die noch nicht in der Datenbank sind, lässt sich "
                           u"nicht anlegen: %2",
                           Shown(outbox_), reason);
        return false;
    }
    // The note goes before the case file: if the program ends between the two, a note without a
    // case remains, which WaitingKeys ignores. The other way round, a case without a note would
    // not be found again.
    if (!QFileInfo::exists(StoreNoteOf(file))) {
        if (const std::optional<io::WriteError> failed =
                io::WriteFileAtomically(StoreNoteOf(file), store_->Location().toUtf8(), {}, io::Readers::OwnerOnly)) {
            error = io::Format(u"„%1“ lässt sich nicht schreiben: %2", Shown(StoreNoteOf(file)), failed->reason);
            return false;
        }
    }
    if (const std::optional<io::WriteError> failed = io::WriteCaseFile(file, record)) {
        error = failed->message;
        return false;
    }
    return true;
}

// Writes no file, as the case is in the outbox already, and leaves key_ alone. A new entry is
// neither created nor current, so Send imports it first, and Run removes its files and forgets it
// once it is stored.
void StationWriter::Resume(const QString& key, const responce& record) {
    {
        const std::lock_guard guard(mutex_);
        Entry& entry = entries_[key];
        entry.record = std::make_unique<responce>(record);
        ++entry.written;
    }
    wake_.notify_all();
}

bool StationWriter::Flush(int ms) {
    std::unique_lock guard(mutex_);
    // Looks at every entry, not just the current case. The wait releases the mutex, so the sender
    // can go on; with `ms` 0 it just tells whether something is waiting.
    return settled_.wait_for(guard, std::chrono::milliseconds(ms), [this] {
        for (const auto& [key, entry] : entries_) {
            if (entry.stored != entry.written) {
                return false;
            }
        }
        return true;
    });
}

QString StationWriter::Key() const {
    const std::lock_guard guard(mutex_);
    return key_;
}

// The outcome last told by the sender: a Write does not change it, so after one it can still be
// Stored while the record is on its way.
StationWriter::State StationWriter::CurrentState() const {
    const std::lock_guard guard(mutex_);
    return state_;
}

QString StationWriter::WaitingFile() const {
    const std::lock_guard guard(mutex_);
    const auto current = entries_.find(key_);
    if (current == entries_.end() || current->second.stored == current->second.written) {
        return {};
    }
    return OutboxFile(outbox_, key_);
}

void StationWriter::Tell(State state, const QString& message) {
    // Under the mutex: the state changes in the order the sends ended.
    if (state == state_ && state == State::Stored) {
        return;
    }
    state_ = state;
    // Queued, so `changed_` runs without the mutex and may call the writer. Bound to context_, so
    // calls still in the queue are dropped when the writer is destroyed.
    QMetaObject::invokeMethod(
        &context_, [this, state, message] { changed_(state, message); }, Qt::QueuedConnection);
}

bool StationWriter::Send(const QString& key, const responce& record, Entry& entry, QString& message, bool& refused) {
    refused = false;
    // Called without the mutex; `entry` is only touched here and under the mutex by the caller.
    if (!entry.created) {
        QString error;
        switch (store_->Import(key, record, io::CaseInvitation{}, error)) {
        case ImportStatus::Stored:
        case ImportStatus::Taken: // written by an earlier send whose answer was lost; Save checks it is ours
            // Remembered even if Save fails below, so that the next try does not import the case
            // again.
            entry.created = true;
            break;
        case ImportStatus::Failed:
            message = error;
            return false;
        }
    }
    // The first try uses the lease at hand, the second a new one. After a server restart the first
    // Save fails on the old lease, the store is reachable again, and the second succeeds with a
    // fresh lease.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!entry.lease) {
            QString refusal;
            entry.lease = store_->Lease(key, refusal);
            if (!entry.lease) {
                QString away;
                // Without a lease, either the store is away or it answers and refuses; Reachable
                // tells which, and Run chooses the message and the pause by it.
                refused = store_->Reachable(away);
                message = refused ? refusal : away;
                return false;
            }
        }
        QString error;
        if (store_->Save(key, record, *entry.lease, error)) {
            return true;
        }
        // The lease's connection may have been lost (the server restarted): once more with a new one.
        entry.lease.reset();
        message = error;
        QString away;
        if (!store_->Reachable(away)) {
            message = away;
            return false;
        }
        // Failing with a fresh lease too, while the store answers, counts as a refusal.
        refused = attempt == 1;
    }
    return false;
}

// The caller holds mutex_; the entry's lease goes with it, and the iterator is invalid afterwards.
void StationWriter::Forget(std::map<QString, Entry>::iterator entry) {
    entries_.erase(entry);
}

void StationWriter::Run() {
    std::unique_lock guard(mutex_);
    // min() stands for no pause: the wait below then looks for work at once, and the hour is
    // merely an upper bound.
    auto retryAt = std::chrono::steady_clock::time_point::min();
    for (;;) {
        wake_.wait_until(guard,
                         retryAt == std::chrono::steady_clock::time_point::min()
                             ? std::chrono::steady_clock::now() + std::chrono::hours(1)
                             : retryAt,
                         [&] {
                             // Asked before the pause, so that stopping does not wait for it. A
                             // new Write, in contrast, does not shorten the pause.
                             if (stopping_) {
                                 return true;
                             }
                             if (std::chrono::steady_clock::now() < retryAt) {
                                 return false;
                             }
                             for (const auto& [key, entry] : entries_) {
                                 if (entry.stored != entry.written) {
                                     return true;
                                 }
                             }
                             return false;
                         });
        if (stopping_) {
            return;
        }
        retryAt = std::chrono::steady_clock::time_point::min();
        auto next = entries_.begin();
        while (next != entries_.end() && next->second.stored == next->second.written) {
            ++next;
        }
        if (next == entries_.end()) {
            continue;
        }
        const QString key = next->first;
        // Stays valid while the mutex is released: inserting into a map moves no entries, and
        // StartNewLocked does not erase one whose counts differ.
        Entry& entry = next->second;
        const long long version = entry.written;
        // A copy, as Write may replace entry.record while Send is working.
        const responce record = *entry.record;
        QString message;
        bool refused = false;
        guard.unlock();
        const bool sent = Send(key, record, entry, message, refused);
        guard.lock();
        const auto it = entries_.find(key);
        if (it == entries_.end()) {
            continue;
        }
        if (sent) {
            // The count that was sent, not `written`, which may have grown meanwhile.
            it->second.stored = version;
            if (it->second.stored == it->second.written) {
                const QString file = OutboxFile(outbox_, key);
                // Case file first, note second, so that no case is ever left without its note.
                QFile::remove(file);
                QFile::remove(StoreNoteOf(file));
                if (!it->second.current) {
                    Forget(it);
                }
            }
            bool all = true;
            for (const auto& [k, e] : entries_) {
                all = all && e.stored == e.written;
            }
            if (all) {
                Tell(State::Stored,
                     io::Format(u"Die Antworten sind in der Datenbank %1 gespeichert.", store_->Location()));
                settled_.notify_all();
            }
            continue;
        }
        const QString file = Shown(OutboxFile(outbox_, key));
        if (refused) {
            Tell(State::Refused,
                 io::Format(u"Die Datenbank nimmt den Fall „%1“ nicht an: %2\n\nDie Antworten sind nicht verloren: Sie "
                            u"sind im Speicher des Programms und in der Datei\n„%3“.\nKorva versucht es in %4 "
                            u"Sekunden wieder.",
                            io::EscapeControls(key), message, file, static_cast<int>(RetryRefused.count())));
            retryAt = std::chrono::steady_clock::now() + RetryRefused;
        } else {
            Tell(State::Waiting,
                 io::Format(u"Die Datenbank ist nicht erreichbar: %1\n\nDie Antworten sind nicht verloren: Sie sind im "
                            u"Speicher des Programms und in der Datei\n„%2“.\nKorva sendet sie, sobald die Datenbank "
                            u"wieder erreichbar ist.",
                            message, file));
            retryAt = std::chrono::steady_clock::now() + RetryAway;
        }
    }
}

} // namespace korva::store
