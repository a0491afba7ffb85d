#pragma once
// A test's own home folder: the cases folder, the outbox beside it and the settings lie in it, not in
// the home of whoever runs the tests. Made before the windows (a fixture's member), gone after them.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

namespace korva::test {

class PrivateHome {
public:
    // `pattern`: the folder's name as QTemporaryDir takes it, e.g. to put unusual characters in its path.
    explicit PrivateHome(const QString& pattern = QDir::tempPath() + QStringLiteral("/korva-home-XXXXXX"))
        : dir_(pattern), saved_(qgetenv("HOME")) {
        qputenv("HOME", QFile::encodeName(dir_.path()));
        QStandardPaths::setTestModeEnabled(true);
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir_.path());
    }
    ~PrivateHome() {
        QStandardPaths::setTestModeEnabled(false);
        qputenv("HOME", saved_);
    }
    PrivateHome(const PrivateHome&) = delete;
    PrivateHome& operator=(const PrivateHome&) = delete;

    bool isValid() const { return dir_.isValid(); }
    QString path() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
    QByteArray saved_;
};

} // namespace korva::test
