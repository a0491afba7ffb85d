#pragma once
// Printing to the real PDF print queue in tests: waiting for the queue's file, and reading it back
// with poppler's tools.

#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTest>

#include <functional>
#include <optional>

namespace korva::test {

// Renders page 1 of a PDF at `dpi`; null when poppler's pdftoppm is missing.
inline QImage RenderFirstPage(const QString& pdf, const QString& workDir, int dpi) {
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    if (tool.isEmpty()) {
        return {};
    }
    const QString prefix = workDir + QStringLiteral("/page");
    QProcess::execute(tool, {"-r", QString::number(dpi), "-png", "-f", "1", "-l", "1", "-singlefile", pdf, prefix});
    return QImage(prefix + QStringLiteral(".png"));
}

// The number of pages of a PDF; nothing when poppler's pdfinfo is missing.
inline std::optional<int> PageCount(const QString& pdf) {
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdfinfo"));
    if (tool.isEmpty()) {
        return std::nullopt;
    }
    QProcess p;
    p.start(tool, {pdf});
    p.waitForFinished(30000);
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split('\n')) {
        if (line.startsWith(QStringLiteral("Pages:"))) {
            return line.mid(6).trimmed().toInt();
        }
    }
    return std::nullopt;
}

// No job left in `queue` (in any queue when empty).
inline bool QueueEmpty(const QString& queue = QString()) {
    QStringList arguments{QStringLiteral("-o")};
    if (!queue.isEmpty()) {
        arguments << queue;
    }
    QProcess p;
    p.start(QStringLiteral("lpstat"), arguments);
    if (!p.waitForFinished(10000)) {
        return false;
    }
    return p.readAllStandardOutput().trimmed().isEmpty();
}

// Polls `find` until it names the printed files and `queue` has no job left (a file appears before it
// is complete); returns those files, or none when `timeoutMs` has passed first.
inline QStringList WaitForPrintedFiles(const std::function<QStringList()>& find, const QString& queue, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        const QStringList files = find();
        if (!files.isEmpty() && QueueEmpty(queue)) {
            return files;
        }
        QTest::qWait(250);
    }
    return {};
}

} // namespace korva::test
