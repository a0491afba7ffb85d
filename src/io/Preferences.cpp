/*
 * Reads and writes the examiner's choices through a QSettings object opened anew in each call, so
 * no value is cached here. The setters remove a key instead of storing a default, and the getters
 * supply that default when the key is absent.
 */
#include "io/Preferences.h"

#include <QSettings>

namespace korva::io {

namespace {

const QString NamesKey = QStringLiteral("namesInFileNames");
const QString ComparedKey = QStringLiteral("comparedConcepts");
const QString DatabaseKey = QStringLiteral("caseDatabase");
const QString LastDatabaseKey = QStringLiteral("lastCaseDatabase");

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

QStringList ComparedConcepts() {
    const QStringList texts = Settings().value(ComparedKey).toStringList();
    // A missing key gives an empty list, and an edited settings file may hold one text or three;
    // only a pair is taken.
    return texts.size() == 2 ? texts : DefaultComparedConcepts;
}

void SetComparedConcepts(const QString& first, const QString& second) {
    QSettings settings = Settings();
    const QStringList texts{first, second};
    if (texts == DefaultComparedConcepts) {
        settings.remove(ComparedKey);
    } else {
        settings.setValue(ComparedKey, texts);
    }
}

QString CaseDatabase() {
    return Settings().value(DatabaseKey).toString();
}

void SetCaseDatabase(const QString& uri) {
    QSettings settings = Settings();
    if (uri.isEmpty()) {
        // LastDatabaseKey is left alone, so LastCaseDatabase still returns the earlier URI.
        settings.remove(DatabaseKey);
        return;
    }
    settings.setValue(DatabaseKey, uri);
    settings.setValue(LastDatabaseKey, uri);
}

QString LastCaseDatabase() {
    return Settings().value(LastDatabaseKey).toString();
}

} // namespace korva::io
