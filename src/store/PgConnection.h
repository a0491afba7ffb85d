#pragma once
// One connection to a PostgreSQL server through libpq, for the database store (store/PgStore.h).
// Every value goes to the server as a parameter of a prepared statement, never into the text of the
// SQL; the statements themselves are constants of the program. A connection is used by one thread at a
// time.

#include <QString>

#include <initializer_list>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

struct pg_conn;
struct pg_result;

namespace korva::store {

// A statement of the program: its name (the prepared statement's, unique in the program) and its SQL
// with $1, $2, … for the values.
struct PgStatement {
    const char* name;
    const char* sql;
};

// A value for a statement: text, or null.
using PgValue = std::optional<std::string>;

class PgResult {
public:
    PgResult() = default;
    explicit PgResult(pg_result* result);
    ~PgResult();
    PgResult(PgResult&& other) noexcept;
    PgResult& operator=(PgResult&& other) noexcept;
    PgResult(const PgResult&) = delete;
    PgResult& operator=(const PgResult&) = delete;

    // The statement ran (with or without rows).
    bool Ok() const;
    // The five-character SQLSTATE of a failure ("23505": a unique value taken), or empty.
    std::string State() const;
    // The server's or libpq's own message of a failure, in one line, control characters escaped.
    QString Message() const;
    // One row of a query whose rows come one at a time (PgConnection::NextRow).
    bool IsRow() const;
    int Rows() const;
    bool Null(int row, int column) const;
    std::string_view Text(int row, int column) const;
    QString String(int row, int column) const;
    long long Number(int row, int column) const;
    bool Bool(int row, int column) const;

private:
    pg_result* result_ = nullptr;
};

class PgConnection {
public:
    // Connects with libpq's own syntax (a postgresql:// URI); Korva's name and UTF-8 are set unless the
    // URI says otherwise. Null with a German message naming `shown` (the URI without secrets).
    static std::unique_ptr<PgConnection> Open(const std::string& uri, const QString& shown, QString& error);
    ~PgConnection();
    PgConnection(const PgConnection&) = delete;
    PgConnection& operator=(const PgConnection&) = delete;

    PgResult Run(const PgStatement& statement, std::initializer_list<PgValue> values = {});
    // A command without values (BEGIN, COMMIT, LISTEN …), sent as it stands.
    PgResult Command(const char* sql);
    // Starts a query whose rows come one at a time (NextRow), so that thousands of cases need no more
    // memory than one. False with the failure in `failed`.
    bool StartRows(const PgStatement& statement, std::initializer_list<PgValue> values, PgResult& failed);
    // The next row of the query started (IsRow); at its end a result without rows that is Ok, or the
    // failure. After either the connection is ready for the next statement.
    PgResult NextRow();
    // Stops the query started: the rows not yet sent are not sent.
    void StopRows();

    // False once the connection is lost; it is then not used again.
    bool Alive() const;
    // The socket to watch for notifications, and the notifications that came (channel, payload).
    int Socket() const;
    bool TakeInput();
    std::optional<std::pair<std::string, std::string>> NextNotification();

    // The server's description of the last failure that has no result (a lost connection).
    QString LastMessage() const;

private:
    explicit PgConnection(pg_conn* connection);
    bool Prepare(const PgStatement& statement, PgResult& failed);

    pg_conn* connection_ = nullptr;
    std::set<std::string> prepared_;
};

// A message of libpq or the server in one line, without a trailing line break, control characters escaped.
QString OneLine(const char* message);

} // namespace korva::store
