#pragma once
// The case a station's windows write into a store (the database): every save goes first into a local
// case file, the outbox, synced to the disk before Write returns, and from there into the store on a
// thread of its own. So the participant never waits for the network, and when the database is gone the
// answers wait in memory and in that file and go out, in full, once it is back. The case's lease is
// held while the writer has the case; a lease lost with a connection is taken again.

#include "analysis/CaseRecord.h"
#include "store/CaseStore.h"

#include <QObject>
#include <QString>

#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace korva::store {

class StationWriter {
public:
    enum class State {
        Stored,  // the store holds everything written
        Waiting, // the store cannot be reached: the case waits in the outbox file
        Refused, // the store refused the case (another station holds it, or has changed it): it stays in the outbox
                 // file
    };

    // `outbox`: the folder of the waiting cases (made, private, on the first write). `changed` is called
    // on the thread that made the writer, from its event loop, when the state changes (the message is
    // German and says where the answers are).
    StationWriter(std::shared_ptr<CaseStore> store, QString outbox, std::function<void(State, const QString&)> changed);
    ~StationWriter();
    StationWriter(const StationWriter&) = delete;
    StationWriter& operator=(const StationWriter&) = delete;

    // Continues the store's case `key`: takes its lease. False with a German refusal, and the writer as it was.
    bool Open(const QString& key, QString& refusal);
    // The next Write starts a new case with a key of its own; the lease of the case before is given up.
    void StartNew();
    // Writes the whole case: into the outbox file now, into the store soon. False with a German message
    // only when not even the outbox file could be written.
    bool Write(const responce& record, QString& error);
    // Waits up to `ms` until the store holds everything written; whether it does.
    bool Flush(int ms);

    QString Key() const;
    State CurrentState() const;
    // The outbox file of the case, while the store does not hold all of it yet; else empty.
    QString WaitingFile() const;
    // The store's location (for messages).
    QString StoreName() const;

    // Cases the outbox holds for the store at `location` (a program that ended before they were sent).
    static std::vector<QString> WaitingKeys(const QString& outbox, const QString& location);
    // The outbox file of `key`.
    static QString OutboxFile(const QString& outbox, const QString& key);

    // Sends a case that waits in the outbox since an earlier run (WaitingKeys) in the background, as if
    // it had just been written; it is not the writer's current case.
    void Resume(const QString& key, const responce& record);

private:
    struct Entry {
        std::unique_ptr<responce> record; // the newest record written
        long long written = 0;            // records written, and the last one the store holds
        long long stored = 0;
        std::unique_ptr<CaseLease> lease;
        bool created = false; // the store has the case
        bool current = false; // the windows' case
    };
    void StartNewLocked();
    bool WriteOutbox(const QString& file, const responce& record, QString& error);
    void Run();
    bool Send(const QString& key, const responce& record, Entry& entry, QString& message, bool& refused);
    void Tell(State state, const QString& message);
    void Forget(std::map<QString, Entry>::iterator entry);

    std::shared_ptr<CaseStore> store_;
    QString outbox_;
    std::function<void(State, const QString&)> changed_;
    QObject context_; // calls `changed_` on the thread that made the writer

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable settled_;
    std::map<QString, Entry> entries_;
    QString key_; // the current case; empty until the first Write of a new one
    State state_ = State::Stored;
    bool stopping_ = false;
    std::thread sender_;
};

} // namespace korva::store
