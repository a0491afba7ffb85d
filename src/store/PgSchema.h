#pragma once
// Korva's tables in a database: the migrations of korva-database.sql (beside this file), their version in
// korva.schema_version, and bringing a database up to the version this program knows.

#include <QString>

#include <string>
#include <vector>

namespace korva::store {

class PgConnection;

struct PgMigration {
    int version = 0;
    std::string sql;
};

// The migrations of korva-database.sql in order: each begins at a line "-- korva migration N".
std::vector<PgMigration> SchemaMigrations();
// The version of Korva's tables that this program reads and writes.
int KnownSchemaVersion();

// Sets up Korva's tables in a new database, or brings older ones up to date, in one transaction that
// other programs starting at the same moment wait for. A database whose tables are newer than this
// program knows is refused and left as it is. False with a German message naming `shown`.
bool PrepareSchema(PgConnection& connection, const QString& shown, QString& error);

} // namespace korva::store
