#include "store/PgSchema.h"

#include "io/Format.h"
#include "store/PgConnection.h"
#include "store/PgSchemaSql.h" // generated from korva-database.sql

#include <string_view>

namespace korva::store {

namespace {

// The lock that makes programs starting at once set up the tables one after the other: 'Korv', 0. It is
// taken before the transaction begins, so that the transaction sees the tables another program has just
// made (the server's catalogue caches are brought up to date when a transaction begins).
constexpr const char* LockSetup = "SELECT pg_advisory_lock(1265594998, 0)";
constexpr const char* UnlockSetup = "SELECT pg_advisory_unlock(1265594998, 0)";

const PgStatement SchemaPresent{"korva_schema_present", "SELECT to_regclass('korva.schema_version') IS NOT NULL"};
const PgStatement SchemaVersion{"korva_schema_version", "SELECT coalesce(max(version), 0) FROM korva.schema_version"};

// The version of the tables in the database: 0 when there are none. False when it cannot be read.
bool VersionIn(PgConnection& connection, int& version, PgResult& failed) {
    PgResult present = connection.Run(SchemaPresent);
    if (!present.Ok()) {
        failed = std::move(present);
        return false;
    }
    if (!present.Bool(0, 0)) {
        version = 0;
        return true;
    }
    PgResult found = connection.Run(SchemaVersion);
    if (!found.Ok()) {
        failed = std::move(found);
        return false;
    }
    version = static_cast<int>(found.Number(0, 0));
    return true;
}

QString Newer(const QString& shown, int version) {
    return io::Format(u"Die Datenbank %1 hat Korvas Tabellen in der Version %2; dieses Korva kennt nur die Version "
                      u"%3. Bitte ein neueres Korva verwenden. Die Datenbank bleibt, wie sie ist.",
                      shown, version, KnownSchemaVersion());
}

} // namespace

std::vector<PgMigration> SchemaMigrations() {
    static constexpr std::string_view Marker = "-- korva migration ";
    std::vector<PgMigration> migrations;
    std::string_view text = KorvaDatabaseSql;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (line.substr(0, Marker.size()) == Marker) {
            migrations.push_back(PgMigration{std::stoi(std::string(line.substr(Marker.size()))), {}});
        } else if (!migrations.empty()) {
            migrations.back().sql.append(line).append("\n");
        }
    }
    return migrations;
}

int KnownSchemaVersion() {
    const std::vector<PgMigration> migrations = SchemaMigrations();
    return migrations.empty() ? 0 : migrations.back().version;
}

bool PrepareSchema(PgConnection& connection, const QString& shown, QString& error) {
    int version = 0;
    PgResult failed;
    if (!VersionIn(connection, version, failed)) {
        error = io::Format(u"Die Tabellen der Datenbank %1 lassen sich nicht lesen: %2", shown, failed.Message());
        return false;
    }
    if (version > KnownSchemaVersion()) {
        error = Newer(shown, version);
        return false;
    }
    if (version == KnownSchemaVersion()) {
        return true;
    }
    // Another program may be setting up the same database at this moment: the lock lets one go first, and
    // the version is read again under it.
    const auto fail = [&](const PgResult& result) {
        connection.Command("ROLLBACK");
        connection.Command(UnlockSetup);
        if (result.State() == "42501") { // insufficient privilege
            error = io::Format(
                u"Die Datenbank %1 ist für Korva noch nicht eingerichtet (oder älter als dieses Korva), und die "
                u"Rolle dieser Verbindung darf darin keine Tabellen anlegen. Eine Verwalterin oder ein Verwalter "
                u"richtet sie mit der Datei korva-database.sql ein, oder Korva verbindet sich einmal mit einer "
                u"Rolle, die das darf. (%2)",
                shown, result.Message());
        } else {
            error = io::Format(u"Korvas Tabellen lassen sich in der Datenbank %1 nicht einrichten: %2", shown,
                               result.Message());
        }
        return false;
    };
    if (PgResult locked = connection.Command(LockSetup); !locked.Ok()) {
        return fail(locked);
    }
    if (PgResult begun = connection.Command("BEGIN"); !begun.Ok()) {
        return fail(begun);
    }
    if (!VersionIn(connection, version, failed)) {
        return fail(failed);
    }
    if (version > KnownSchemaVersion()) {
        connection.Command("ROLLBACK");
        connection.Command(UnlockSetup);
        error = Newer(shown, version);
        return false;
    }
    for (const PgMigration& migration : SchemaMigrations()) {
        if (migration.version <= version) {
            continue;
        }
        // The migrations are the program's own text, without any value from outside.
        if (PgResult applied = connection.Command(migration.sql.c_str()); !applied.Ok()) {
            return fail(applied);
        }
    }
    if (PgResult committed = connection.Command("COMMIT"); !committed.Ok()) {
        return fail(committed);
    }
    connection.Command(UnlockSetup);
    return true;
}

} // namespace korva::store
