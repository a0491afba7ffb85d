#pragma once
// Where cases live. Every program part that lists, reads, creates or changes cases outside the one case
// of the windows goes through this interface, so that a case can live in a folder of case files (the
// default, FolderStore.h) or in another kind of store without its callers knowing. A case is named by a
// key that its store gives it (in a folder: the file's name).
//
// Every call may come from any thread; a store serialises what must be serialised itself. An answer is
// reported stored only once it is durable, and storing the same answer (by its client id) again changes
// nothing, so that a sender may repeat it until it hears back.

#include "analysis/CaseRecord.h"
#include "io/CaseInvitation.h"
#include "io/ReadError.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace korva::store {

// One answer as a participant's page sends it: the item (1-based), the value 0..100, how long it took
// (empty: not timed) and the sender's id for it.
struct Answer {
    int Concept = 0;
    int Scale = 0;
    int Value = 0;
    ResponseTime Ms;
    std::string ClientId;
};

// The item a case waits for: 1-based, or {0, 0} when every item is answered.
struct NextItem {
    int Concept = 0;
    int Scale = 0;
    bool Done() const { return Concept == 0; }
};

struct AppendResult {
    enum class Status {
        Stored,   // written and durable now
        Repeated, // this id was stored before: nothing written
        NotNext,  // another item is due (Next says which)
        Complete, // every item is answered already
        Busy,     // another program holds the case; try again later
        Missing,  // no such case (any more)
        Failed,   // could not be read or written; Message says why (German)
    };
    Status status = Status::Failed;
    NextItem Next;
    int Answered = 0;
    int Total = 0;
    QString Message;
};

// While a lease is held, nobody else (no other program, no server of this store) writes the case.
class CaseLease {
public:
    virtual ~CaseLease() = default;
};

// What a list of cases shows of one case, read without its answers.
struct CaseSummary {
    QString key;
    QDateTime lastChange;
    QString error; // German: why the case cannot be read; everything below is empty then
    QString name;
    QString birthDate;
    QString testDate;
    int scales = 0;
    int concepts = 0;
    int answered = 0;
    bool invited = false; // an invitation to answer in a browser
};

// Told how far a long piece of work has come (`done` of `total`); false asks it to stop.
using Progress = std::function<bool(int done, int total)>;

// Given every case in turn: its key and its record (and invitation), or why it cannot be read. False
// stops the reading.
using CaseVisitor = std::function<bool(const QString& key, const responce* record, const io::CaseInvitation* invitation,
                                       const io::ReadError* failed)>;

enum class ImportStatus {
    Stored, // stored under the key given
    Taken,  // the store has a case of that key: nothing written
    Failed, // could not be stored; the message says why
};

// Keeps telling of changes in the store until it is destroyed.
class StoreWatch {
public:
    virtual ~StoreWatch() = default;
};

class CaseStore {
public:
    virtual ~CaseStore() = default;

    // The store as a message names it (a folder's path).
    virtual QString Location() const = 0;

    // The keys of every case, sorted. False with a German message when the store cannot be read.
    virtual bool List(std::vector<QString>& keys, QString& error) = 0;
    // Reads one case (and, when asked, its invitation); `record` stays as it was unless the case was
    // read whole.
    virtual std::optional<io::ReadError> Read(const QString& key, responce& record,
                                              io::CaseInvitation* invitation = nullptr) = 0;
    // Stores a new case (an invitation when `invitation` has a token hash) and gives its key. A case is
    // its owner's alone, like every case file.
    virtual bool Create(const responce& record, const io::CaseInvitation& invitation, QString& key, QString& error) = 0;
    // The case whose invitation has this token hash (64 lowercase hex digits), if there is one.
    virtual std::optional<QString> FindByTokenHash(const std::string& tokenSha256) = 0;
    // Stores the answer when it is the one the case waits for, durably, before returning.
    virtual AppendResult AppendAnswer(const QString& key, const Answer& answer) = 0;
    // Corrects an answered item to `to` and records the correction (from, to, when) beside it.
    virtual bool Correct(const QString& key, int conceptNo, int scaleNo, int to, QString& error) = 0;
    // Takes the case for this program: null with a German `refusal` when someone else has it.
    virtual std::unique_ptr<CaseLease> Lease(const QString& key, QString& refusal) = 0;
    // Stores a case under the key given (a case file's name), as a copy from another store does.
    virtual ImportStatus Import(const QString& key, const responce& record, const io::CaseInvitation& invitation,
                                QString& error) = 0;
    // What a list of cases shows of every case, sorted by key. False with a German message when the store
    // cannot be read, or when `progress` asked to stop.
    virtual bool Summaries(std::vector<CaseSummary>& cases, QString& error, const Progress& progress = {}) = 0;
    // Reads every case in the order of List, one at a time, so that a store of any size takes no more
    // memory than one case. False with a German message when the store cannot be read or the visitor
    // stopped (then `error` stays empty).
    virtual bool ReadEach(const CaseVisitor& visit, QString& error);
    // Removes a case. False with a German message.
    virtual bool Remove(const QString& key, QString& error) = 0;
    // Whether the store can be reached now; false with a German message saying why.
    virtual bool Reachable(QString& why) = 0;
    // Writes the whole case `key` as the windows hold it (texts, answers, corrections, progress) while
    // this program holds its `lease` (from Lease of this store); answer ids and the invitation stay. False
    // with a German message.
    virtual bool Save(const QString& key, const responce& record, CaseLease& lease, QString& error) = 0;
    // Calls `changed` (on the thread that called Watch, from its event loop) when cases were added,
    // changed or removed.
    virtual std::unique_ptr<StoreWatch> Watch(std::function<void()> changed) = 0;
};

// The item the case waits for, the answers given and the items in all.
NextItem NextOf(const responce& record);
int TotalItems(const responce& record);

// The SHA-256 of an invitation's token, as 64 lowercase hex digits.
std::string TokenHash(const QByteArray& token);
// A new token: 192 bits from the system's secure random source, URL-safe base64 without padding.
QByteArray NewToken();
// Compares two texts in time that does not depend on where they differ.
bool SameSecret(const std::string& a, const std::string& b);

// Whether `key` may name a case: a case file's name (….sed) without a folder, hidden name or control
// character, as every kind of store names its cases.
bool IsCaseKey(const QString& key);

// Whether `location` names a database rather than a folder: it starts with postgresql:// or postgres://.
bool IsDatabaseUri(const QString& location);

// The store at `location`: a PostgreSQL database for a postgresql:// URI (store/DatabaseUri.h), else a
// folder of case files. Null with a German message when it cannot be used.
std::unique_ptr<CaseStore> OpenStore(const QString& location, QString& error);
// The same for a station's writer, which keeps answers while the database is away: a database that cannot
// be reached now still gives a store, whose calls fail as unreachable until it can. Null only for a
// location that is no usable database URI, a Korva without the database module, or a database that
// answers and refuses.
std::unique_ptr<CaseStore> OpenStoreAwaitingDatabase(const QString& location, QString& error);

} // namespace korva::store
