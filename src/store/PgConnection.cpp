/*
 * Wraps libpq connections and results in objects that free them. Statements are prepared on first
 * use and run with text values, either at once through Run or row by row: StartRows, then NextRow
 * until a result is no row, or StopRows to give up early. The connection is not ready for another
 * statement before that end. For notifications a caller waits on Socket, calls TakeInput and then
 * NextNotification until it gives nothing.
 */
#include "store/PgConnection.h"

#include "io/FileAccess.h"
#include "io/Format.h"

#include <libpq-fe.h>

#include <array>
#include <charconv>
#include <vector>

namespace korva::store {

QString OneLine(const char* message) {
    QString text = QString::fromUtf8(message == nullptr ? "" : message).trimmed();
    // Trimmed first, as libpq's messages usually end in a line break: two lines "a" and "b" become
    // "a b". The breaks are replaced before EscapeControls can treat them as control characters.
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return io::EscapeControls(text);
}

PgResult::PgResult(pg_result* result) : result_(result) {}

PgResult::~PgResult() {
    PQclear(result_);
}

PgResult::PgResult(PgResult&& other) noexcept : result_(other.result_) {
    other.result_ = nullptr;
}

PgResult& PgResult::operator=(PgResult&& other) noexcept {
    if (this != &other) {
        PQclear(result_);
        result_ = other.result_;
        other.result_ = nullptr;
    }
    return *this;
}

bool PgResult::Ok() const {
    const ExecStatusType status = PQresultStatus(result_);
    return result_ != nullptr &&
           (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK || status == PGRES_SINGLE_TUPLE);
}

std::string PgResult::State() const {
    const char* state = result_ == nullptr ? nullptr : PQresultErrorField(result_, PG_DIAG_SQLSTATE);
    return state == nullptr ? std::string() : std::string(state);
}

QString PgResult::Message() const {
    if (result_ == nullptr) {
        return QStringLiteral("Die Verbindung zur Datenbank ist abgerissen.");
    }
    const char* primary = PQresultErrorField(result_, PG_DIAG_MESSAGE_PRIMARY);
    // Errors made by libpq itself, such as a lost connection, may have no primary field; then its
    // whole message serves.
    return OneLine(primary != nullptr ? primary : PQresultErrorMessage(result_));
}

bool PgResult::IsRow() const {
    // In single-row mode the end comes as PGRES_TUPLES_OK without rows, so only this status means
    // a row.
    return result_ != nullptr && PQresultStatus(result_) == PGRES_SINGLE_TUPLE;
}

int PgResult::Rows() const {
    return result_ == nullptr ? 0 : PQntuples(result_);
}

bool PgResult::Null(int row, int column) const {
    return PQgetisnull(result_, row, column) != 0;
}

std::string_view PgResult::Text(int row, int column) const {
    // The view points into the result and is valid only while that lives. An SQL null reads as an
    // empty text; Null tells them apart.
    return {PQgetvalue(result_, row, column), static_cast<std::size_t>(PQgetlength(result_, row, column))};
}

QString PgResult::String(int row, int column) const {
    const std::string_view text = Text(row, column);
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

long long PgResult::Number(int row, int column) const {
    const std::string_view text = Text(row, column);
    long long value = 0;
    // Without a number at the start, or with one too large, the value stays 0.
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

bool PgResult::Bool(int row, int column) const {
    return Text(row, column) == "t";
}

std::unique_ptr<PgConnection> PgConnection::Open(const std::string& uri, const QString& shown, QString& error) {
    // Values before the URI are defaults that it may change; those after it hold whatever it says: texts
    // are exchanged as UTF-8, so that the case's texts are stored exactly as written.
    const std::array<const char*, 5> keys{"connect_timeout", "dbname", "fallback_application_name", "client_encoding",
                                          nullptr};
    const std::array<const char*, 5> values{"10", uri.c_str(), "korva", "UTF8", nullptr};
    // The 1 makes libpq expand dbname as a URI. A connect_timeout in the URI thus replaces the 10
    // seconds given before it.
    pg_conn* connection = PQconnectdbParams(keys.data(), values.data(), 1);
    if (connection == nullptr) {
        error = io::Format(u"Die Datenbank %1 ist nicht erreichbar: Es fehlt an Arbeitsspeicher.", shown);
        return nullptr;
    }
    if (PQstatus(connection) != CONNECTION_OK) {
        error = io::Format(u"Die Datenbank %1 ist nicht erreichbar: %2", shown, OneLine(PQerrorMessage(connection)));
        PQfinish(connection);
        return nullptr;
    }
    return std::unique_ptr<PgConnection>(new PgConnection(connection));
}

PgConnection::PgConnection(pg_conn* connection) : connection_(connection) {}

PgConnection::~PgConnection() {
    PQfinish(connection_);
}

bool PgConnection::Prepare(const PgStatement& statement, PgResult& failed) {
    // Prepared statements belong to the connection's session, so the names are kept per
    // connection, and a name must stand for the same SQL throughout. A statement that failed is
    // not noted and is tried again.
    if (prepared_.count(statement.name) != 0) {
        return true;
    }
    PgResult result(PQprepare(connection_, statement.name, statement.sql, 0, nullptr));
    if (!result.Ok()) {
        failed = std::move(result);
        return false;
    }
    prepared_.insert(statement.name);
    return true;
}

namespace {

// Holds pointers into the caller's strings, so it must not outlive them. An empty PgValue becomes
// SQL null, while an empty text stays a text.
struct Values {
    std::vector<const char*> pointers;
    std::vector<int> lengths;
    explicit Values(std::initializer_list<PgValue> values) {
        for (const PgValue& v : values) {
            pointers.push_back(v ? v->c_str() : nullptr);
            lengths.push_back(v ? static_cast<int>(v->size()) : 0);
        }
    }
};

} // namespace

PgResult PgConnection::Run(const PgStatement& statement, std::initializer_list<PgValue> values) {
    PgResult failed;
    if (!Prepare(statement, failed)) {
        return failed;
    }
    const Values v(values);
    return PgResult(PQexecPrepared(connection_, statement.name, static_cast<int>(v.pointers.size()), v.pointers.data(),
                                   v.lengths.data(), nullptr, 0));
}

PgResult PgConnection::Command(const char* sql) {
    return PgResult(PQexec(connection_, sql));
}

bool PgConnection::StartRows(const PgStatement& statement, std::initializer_list<PgValue> values, PgResult& failed) {
    if (!Prepare(statement, failed)) {
        return false;
    }
    const Values v(values);
    // Single-row mode has to be set right after sending, before the first result is taken. On
    // failure the remaining results are drained, as in NextRow.
    if (PQsendQueryPrepared(connection_, statement.name, static_cast<int>(v.pointers.size()), v.pointers.data(),
                            v.lengths.data(), nullptr, 0) == 0 ||
        PQsetSingleRowMode(connection_) == 0) {
        failed = PgResult(PQgetResult(connection_));
        while (pg_result* rest = PQgetResult(connection_)) {
            PQclear(rest);
        }
        return false;
    }
    return true;
}

PgResult PgConnection::NextRow() {
    // Three rows give three row results and then one that is no row, whose Ok tells the end from a
    // failure.
    PgResult row(PQgetResult(connection_));
    if (!row.IsRow()) {
        // The end of the rows, or a failure: the query's last results are taken, so that the connection
        // is ready for the next statement.
        while (pg_result* rest = PQgetResult(connection_)) {
            PQclear(rest);
        }
    }
    return row;
}

void PgConnection::StopRows() {
    // Without the cancel request the server would go on to send all remaining rows. It only asks,
    // so the results must still be read to the end.
    if (PGcancel* cancel = PQgetCancel(connection_)) {
        std::array<char, 256> ignored{};
        PQcancel(cancel, ignored.data(), static_cast<int>(ignored.size()));
        PQfreeCancel(cancel);
    }
    while (pg_result* rest = PQgetResult(connection_)) {
        PQclear(rest);
    }
}

bool PgConnection::Alive() const {
    // This is libpq's last known state; nothing is sent to the server to find out.
    return PQstatus(connection_) == CONNECTION_OK;
}

int PgConnection::Socket() const {
    return PQsocket(connection_);
}

bool PgConnection::TakeInput() {
    return PQconsumeInput(connection_) != 0;
}

std::optional<std::pair<std::string, std::string>> PgConnection::NextNotification() {
    // PQnotifies does not read the socket; it hands out one notification that was received before.
    PGnotify* notification = PQnotifies(connection_);
    if (notification == nullptr) {
        return std::nullopt;
    }
    std::pair<std::string, std::string> taken{notification->relname, notification->extra};
    PQfreemem(notification);
    return taken;
}

QString PgConnection::LastMessage() const {
    return OneLine(PQerrorMessage(connection_));
}

} // namespace korva::store
