#pragma once
// A PostgreSQL database as a case store, for a lab whose stations and servers share one study. Each
// answer is its own committed row (idempotent by the sender's id), a correction is a row beside the
// answer it corrects, and a case's texts are stored exactly as the case file holds them (tables in
// korva-database.sql). Writers of one case take turns on its row; a lease is a lock of the holder's
// connection, so that a station or server that dies releases it with its connection. Every change is
// announced on the channel "korva_cases" (LISTEN/NOTIFY) with the case's key.
//
// Connections come from a small pool, so that a server's threads write at the same time; everything
// read from the database is checked as a case file is.

#include "store/CaseStore.h"
#include "store/DatabaseUri.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace korva::store {

class PgConnection;

class PgStore final : public CaseStore {
public:
    // Connects, sets up or brings up to date Korva's tables (store/PgSchema.h). Null with a German message.
    static std::unique_ptr<PgStore> Open(const DatabaseUri& uri, QString& error);
    // The same, but a database that cannot be reached now gives a store all the same: its calls fail as
    // unreachable until a connection succeeds, and the tables are prepared then. Null with a German message
    // only when the database answers and refuses (newer tables, no rights).
    static std::unique_ptr<PgStore> OpenAwaiting(const DatabaseUri& uri, QString& error);
    ~PgStore() override;

    QString Location() const override;
    bool List(std::vector<QString>& keys, QString& error) override;
    std::optional<io::ReadError> Read(const QString& key, responce& record,
                                      io::CaseInvitation* invitation = nullptr) override;
    bool Create(const responce& record, const io::CaseInvitation& invitation, QString& key, QString& error) override;
    std::optional<QString> FindByTokenHash(const std::string& tokenSha256) override;
    AppendResult AppendAnswer(const QString& key, const Answer& answer) override;
    bool Correct(const QString& key, int conceptNo, int scaleNo, int to, QString& error) override;
    std::unique_ptr<CaseLease> Lease(const QString& key, QString& refusal) override;
    ImportStatus Import(const QString& key, const responce& record, const io::CaseInvitation& invitation,
                        QString& error) override;
    bool Summaries(std::vector<CaseSummary>& cases, QString& error, const Progress& progress = {}) override;
    bool ReadEach(const CaseVisitor& visit, QString& error) override;
    bool Remove(const QString& key, QString& error) override;
    bool Reachable(QString& why) override;
    bool Save(const QString& key, const responce& record, CaseLease& lease, QString& error) override;
    std::unique_ptr<StoreWatch> Watch(std::function<void()> changed) override;

private:
    explicit PgStore(DatabaseUri uri);

    // A connection of the pool (a new one when none is free); null with a German message.
    std::unique_ptr<PgConnection> Borrow(QString& error);
    void GiveBack(std::unique_ptr<PgConnection> connection);
    // Runs `work` on a connection of the pool. A connection that lay idle and was lost meanwhile (the
    // server restarted) is replaced once; `work` is then run again, which every caller allows, as a
    // transaction either happened whole or not at all and answers are idempotent by their ids; unless
    // `final` says by then that the work has gone too far to be done again.
    template <typename Work> bool WithConnection(QString& error, Work work, const bool* final = nullptr);

    // Sets up or brings up to date Korva's tables and reads this role's rights on the first connection that
    // succeeds (once per store); false with a German message.
    bool Prepare(PgConnection& connection, QString& error);

    QString Failure(const QString& what, const class PgResult& result) const;
    bool Insert(PgConnection& connection, const QString& key, const responce& record,
                const io::CaseInvitation& invitation, bool& taken, QString& error);

    // Announces on "korva_cases" that the case `key` has a new answer, soon, on a connection and thread of
    // its own, together with the other answers of that moment.
    void AnnounceSoon(const QString& key);
    void Announcer();

    DatabaseUri uri_;
    // Whether this connection's role may read the participants' names (a server's role need not).
    std::atomic<bool> readsNames_ = true;
    std::mutex prepareMutex_;
    std::atomic<bool> prepared_ = false;

    std::mutex poolMutex_;
    std::vector<std::unique_ptr<PgConnection>> idle_;

    std::mutex announceMutex_;
    std::condition_variable announceWake_;
    std::set<QString> unannounced_;
    bool stopping_ = false;
    std::thread announcer_; // started with the first answer
};

} // namespace korva::store
