#include "io/Preferences.h"

#include <QSettings>

namespace korva::io {

namespace {

const QString NamesKey = QStringLiteral("namesInFileNames");

QSettings Settings() {
    return QSettings(QStringLiteral("korva"), QStringLiteral("korva"));
}

} // namespace

bool NamesInFileNames() {
    return Settings().value(NamesKey, false).toBool();
}

void SetNamesInFileNames(bool on) {
    QSettings settings = Settings();
    if (on) {
        settings.setValue(NamesKey, true);
    } else {
        settings.remove(NamesKey);
    }
}

} // namespace korva::io
