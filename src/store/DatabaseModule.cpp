// The entries of the database module (store/DatabaseModule.h).
#include "store/DatabaseModule.h"

#include "store/DatabaseUri.h"
#include "store/PgStore.h"

#include <QtGlobal>

// Ownership leaves as a raw pointer, so the caller must delete the store. Null covers both a URI
// that does not parse and a failed opening.
extern "C" Q_DECL_EXPORT korva::store::CaseStore* korva_open_database_store(const QString& location, QString& error) {
    using namespace korva::store;
    const std::optional<DatabaseUri> uri = ParseDatabaseUri(location, error);
    return uri ? PgStore::Open(*uri, error).release() : nullptr;
}

extern "C" Q_DECL_EXPORT korva::store::CaseStore* korva_open_awaiting_database_store(const QString& location,
                                                                                     QString& error) {
    using namespace korva::store;
    // The URI is parsed before anything is opened, so a malformed one gives null here too, instead
    // of a store that waits.
    const std::optional<DatabaseUri> uri = ParseDatabaseUri(location, error);
    return uri ? PgStore::OpenAwaiting(*uri, error).release() : nullptr;
}
