#include "io/Modules.h"

#include "io/Format.h"

#include <QCoreApplication>
#include <QLibrary>

#include <map>
#include <mutex>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace korva::io {

QFunctionPointer ModuleFunction(const QString& name, const char* symbol, QString& error) {
    static std::mutex mutex;
    static std::map<QString, QFunctionPointer> found;
    const std::lock_guard<std::mutex> lock(mutex);
    const QString key = name + QLatin1Char(':') + QLatin1String(symbol);
    if (const auto known = found.find(key); known != found.end()) {
        return known->second;
    }
#ifdef Q_OS_WIN
    // Windows would also look for a module by its bare name in the current folder, where a file beside
    // the case files could stand in for it: taken out of the search for this and every later library.
    SetDllDirectoryW(L"");
#endif
    QStringList candidates;
    if (QCoreApplication::instance() != nullptr) {
        const QString folder = QCoreApplication::applicationDirPath();
        candidates << folder + QLatin1Char('/') + name;
#ifdef KORVA_MODULE_DIR
        candidates << folder + QLatin1Char('/') + QStringLiteral(KORVA_MODULE_DIR) + QLatin1Char('/') + name;
#endif
    }
    candidates << name;
    QString reason;
    for (const QString& candidate : candidates) {
        QLibrary library(candidate);
        if (!library.load()) {
            if (reason.isEmpty()) {
                reason = library.errorString(); // beside the executable: where a module is looked for first
            }
            continue;
        }
        if (const QFunctionPointer function = library.resolve(symbol)) {
            found.emplace(key, function);
            return function;
        }
        reason = library.errorString();
        break;
    }
    error = Format(u"Der Programmteil „%1“ fehlt oder lässt sich nicht laden: %2", name, reason);
    return nullptr;
}

} // namespace korva::io
