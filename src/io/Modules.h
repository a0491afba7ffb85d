#pragma once
// Parts of the program that few runs need (the database store, the participants' HTTP server) are shared
// libraries of their own, loaded when they are first used, so that starting the windows loads neither
// them nor the libraries they bring (libpq, OpenSSL).

#include <QString>
#include <QtGlobal>

namespace korva::io {

// The function `symbol` of the module `name` ("korva-database"), looked for beside the executable, in
// the library folder of the installation and on the system's search path (where a program that links
// the module finds it loaded already). A module stays loaded once found. Null with a German `error` that
// names the module when it cannot be loaded.
QFunctionPointer ModuleFunction(const QString& name, const char* symbol, QString& error);

} // namespace korva::io
