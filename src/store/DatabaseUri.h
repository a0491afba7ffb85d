#pragma once
// Where a database store lives: a PostgreSQL connection URI in libpq's own syntax,
// postgresql://USER@HOST:PORT/DBNAME?sslmode=verify-full. The password is never part of it: libpq takes
// it from ~/.pgpass (or the file PGPASSFILE names) or from PGPASSWORD, so that it never stands on a
// command line, in a settings file or in a message.

#include <QString>

#include <optional>
#include <string>

namespace korva::store {

struct DatabaseUri {
    std::string uri; // as given, for libpq
    QString shown;   // for messages: scheme, user, host, port and database, nothing else
};

// The URI checked by libpq's own parser; nothing with a German `error` when it is malformed or holds a
// password. The message never repeats the URI, so a password in it is shown nowhere.
std::optional<DatabaseUri> ParseDatabaseUri(const QString& location, QString& error);

} // namespace korva::store
