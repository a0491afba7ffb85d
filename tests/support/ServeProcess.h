#pragma once
// `korva serve` started by a test on a free port of 127.0.0.1.

#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace korva::test {

// Starts the program serving `store` (a folder or a database URI); returns the port it says it
// listens on, or 0 when it does not start.
inline quint16 StartServer(QProcess& process, const QString& store) {
    process.start(QStringLiteral(KORVA_EXECUTABLE), {"serve", store, "--listen", "127.0.0.1:0"});
    if (!process.waitForReadyRead(30000)) {
        return 0;
    }
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("^Korva nimmt Antworten an: http://127\\.0\\.0\\.1:(\\d+)\n$"))
            .match(QString::fromUtf8(process.readAllStandardOutput()));
    return m.hasMatch() ? static_cast<quint16>(m.captured(1).toUInt()) : 0;
}

} // namespace korva::test
