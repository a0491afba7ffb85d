#pragma once
// Reading a PDF back in tests with poppler's tools: its pages, its text as laid out, and every word with
// its box.

#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <vector>

namespace korva::test {

// Runs a poppler tool and returns its standard output (UTF-8).
inline QString Poppler(const QString& tool, const QStringList& arguments) {
    QProcess p;
    p.start(tool, arguments);
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        ADD_FAILURE() << tool.toStdString() << " failed: " << p.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

inline int PdfPages(const QString& pdf) {
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(Poppler(QStringLiteral("pdfinfo"), {pdf}));
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

// The text of the pages first..last (1-based) as laid out, so that a table row stays one line;
// whitespace runs made single blanks and ligatures ("fi") spelled out.
inline QString PageText(const QString& pdf, int first = 0, int last = 0) {
    QStringList args{QStringLiteral("-layout")};
    if (first > 0) {
        args << QStringLiteral("-f") << QString::number(first) << QStringLiteral("-l") << QString::number(last);
    }
    args << pdf << QStringLiteral("-");
    return Poppler(QStringLiteral("pdftotext"), args).normalized(QString::NormalizationForm_KC).simplified();
}

// The page (1-based) whose text holds `text`, or 0.
inline int PageOf(const QString& pdf, const QString& text) {
    for (int page = 1; page <= PdfPages(pdf); ++page) {
        if (PageText(pdf, page, page).contains(text)) {
            return page;
        }
    }
    return 0;
}

struct Word {
    int page = 0;
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    double pageWidth = 0, pageHeight = 0;
    QString text;
};

// Every word with its box in points, from pdftotext -bbox.
inline std::vector<Word> Words(const QString& pdf) {
    std::vector<Word> words;
    const QString html = Poppler(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    static const QRegularExpression pageRe(QStringLiteral("<page width=\"([\\d.]+)\" height=\"([\\d.]+)\">"));
    static const QRegularExpression wordRe(QStringLiteral(
        "<word xMin=\"([\\d.-]+)\" yMin=\"([\\d.-]+)\" xMax=\"([\\d.-]+)\" yMax=\"([\\d.-]+)\">([^<]*)</word>"));
    int page = 0;
    double width = 0;
    double height = 0;
    for (const QString& line : html.split(QLatin1Char('\n'))) {
        if (const QRegularExpressionMatch m = pageRe.match(line); m.hasMatch()) {
            ++page;
            width = m.captured(1).toDouble();
            height = m.captured(2).toDouble();
        } else if (const QRegularExpressionMatch w = wordRe.match(line); w.hasMatch()) {
            words.push_back({page, w.captured(1).toDouble(), w.captured(2).toDouble(), w.captured(3).toDouble(),
                             w.captured(4).toDouble(), width, height, w.captured(5)});
        }
    }
    return words;
}

} // namespace korva::test
