#pragma once
// The database store lives in a module of its own (libpq and what it brings are loaded only when a
// postgresql:// location is first opened): its entries, which OpenStore and OpenStoreAwaitingDatabase look
// up by name.

#include <QString>

namespace korva::store {

class CaseStore;

// The store of a postgresql:// location, owned by the caller; null with a German `error`.
using OpenDatabaseStoreFunction = CaseStore* (*)(const QString& location, QString& error);

inline const QString DatabaseModuleName = QStringLiteral("korva-database");
inline constexpr char OpenDatabaseStoreSymbol[] = "korva_open_database_store";
// The same type: a store also while the database cannot be reached (it connects later).
inline constexpr char OpenAwaitingDatabaseStoreSymbol[] = "korva_open_awaiting_database_store";

} // namespace korva::store
