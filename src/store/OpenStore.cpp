#include "store/CaseStore.h"

#include "store/FolderStore.h"
#ifdef KORVA_WITH_POSTGRESQL
#include "io/Modules.h"
#include "store/DatabaseModule.h"
#endif

namespace korva::store {

namespace {

std::unique_ptr<CaseStore> Open(const QString& location, [[maybe_unused]] bool awaiting, QString& error) {
    if (location.isEmpty()) {
        error = QStringLiteral("Es ist kein Ordner für die Fälle angegeben.");
        return nullptr;
    }
    if (IsDatabaseUri(location)) {
#ifdef KORVA_WITH_POSTGRESQL
        QString why;
        // The cast is unchecked: both entries must have the type OpenDatabaseStoreFunction.
        const auto open = reinterpret_cast<OpenDatabaseStoreFunction>(io::ModuleFunction(
            DatabaseModuleName, awaiting ? OpenAwaitingDatabaseStoreSymbol : OpenDatabaseStoreSymbol, why));
        if (open == nullptr) {
            error = QStringLiteral("Dieses Korva kann keine Datenbank verwenden: ") + why;
            return nullptr;
        }
        // A null from the module stays null, with the error it set.
        return std::unique_ptr<CaseStore>(open(location, error));
#else
        error = QStringLiteral("Dieses Korva ist ohne PostgreSQL gebaut und kann keine Datenbank verwenden.");
        return nullptr;
#endif
    }
    return std::make_unique<FolderStore>(location);
}

} // namespace

std::unique_ptr<CaseStore> OpenStore(const QString& location, QString& error) {
    return Open(location, false, error);
}

std::unique_ptr<CaseStore> OpenStoreAwaitingDatabase(const QString& location, QString& error) {
    return Open(location, true, error);
}

} // namespace korva::store
