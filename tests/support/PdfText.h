#pragma once
// Reading a PDF back in tests with poppler's tools: its pages, its text as laid out, and every word with
// its box.

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTransform>

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <map>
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

// One run of text as a PDF shows it: its size in points (the font's size times the scale of the drawing
// it stands in) and where it starts on its page (points from the page's bottom left).
struct PdfTextRun {
    int page = 0;
    double pt = 0;
    double x = 0;
    double y = 0;
};

// Every run of text of every page, read from the page's content stream as Qt's PDF writer writes it
// (deflated; text in BT/ET with a font set by Tf and its start by the first Td after the text matrix).
inline std::vector<PdfTextRun> TextRuns(const QString& pdfPath) {
    QFile file(pdfPath);
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << pdfPath.toStdString();
        return {};
    }
    const QByteArray pdf = file.readAll();
    std::map<int, QByteArray> objects;
    for (qsizetype at = 0;;) {
        const qsizetype start = pdf.indexOf(" 0 obj", at);
        if (start < 0) {
            break;
        }
        qsizetype numberStart = start;
        while (numberStart > 0 && std::isdigit(static_cast<unsigned char>(pdf[numberStart - 1]))) {
            --numberStart;
        }
        const qsizetype end = pdf.indexOf("endobj", start);
        if (end < 0) {
            break;
        }
        objects[pdf.mid(numberStart, start - numberStart).toInt()] = pdf.mid(start, end - start);
        at = end;
    }
    std::vector<PdfTextRun> runs;
    int page = 0;
    static const QRegularExpression pageRe(QStringLiteral("/Type\\s*/Page[^s]"));
    static const QRegularExpression contentsRe(QStringLiteral("/Contents (\\d+) 0 R"));
    for (const auto& [number, object] : objects) {
        const qsizetype streamAt = object.indexOf("stream");
        const QString head = QString::fromLatin1(streamAt < 0 ? object : object.left(streamAt));
        if (!pageRe.match(head).hasMatch()) {
            continue;
        }
        ++page;
        const QRegularExpressionMatch contents = contentsRe.match(head);
        if (!contents.hasMatch()) {
            continue;
        }
        const QByteArray& stream = objects[contents.captured(1).toInt()];
        qsizetype from = stream.indexOf("stream") + 6;
        while (from < stream.size() && (stream[from] == '\r' || stream[from] == '\n')) {
            ++from;
        }
        const QByteArray deflated = stream.mid(from, stream.lastIndexOf("endstream") - from);
        // qUncompress wants the size up front; it grows a guess that is too small.
        QByteArray framed(4, '\0');
        const quint32 guess = static_cast<quint32>(deflated.size()) * 8;
        framed[0] = static_cast<char>(guess >> 24);
        framed[1] = static_cast<char>(guess >> 16);
        framed[2] = static_cast<char>(guess >> 8);
        framed[3] = static_cast<char>(guess);
        const QByteArray text = qUncompress(framed + deflated);
        EXPECT_FALSE(text.isEmpty()) << "page " << page << " has no content stream that inflates";

        std::vector<QTransform> saved;
        QTransform ctm;
        QTransform tm;
        QList<QByteArray> operands;
        double fontSize = 0;
        bool placed = true;
        for (const QByteArray& token : text.simplified().split(' ')) {
            if (token == "q") {
                saved.push_back(ctm);
            } else if (token == "Q" && !saved.empty()) {
                ctm = saved.back();
                saved.pop_back();
            } else if ((token == "cm" || token == "Tm") && operands.size() >= 6) {
                const auto v = [&operands](int i) { return operands[operands.size() - 6 + i].toDouble(); };
                const QTransform m(v(0), v(1), v(2), v(3), v(4), v(5));
                if (token == "cm") {
                    ctm = m * ctm;
                } else {
                    tm = m;
                    placed = false;
                }
            } else if (token == "Tf" && !operands.empty()) {
                fontSize = operands.back().toDouble();
            } else if (token == "Td" && operands.size() >= 2 && !placed) {
                // The first move after the text matrix places the run; the rest step from glyph to glyph.
                placed = true;
                const QTransform m = tm * ctm;
                const QPointF start =
                    m.map(QPointF(operands[operands.size() - 2].toDouble(), operands.back().toDouble()));
                runs.push_back({page, fontSize * std::sqrt(std::fabs(m.determinant())), start.x(), start.y()});
            }
            if (token == "q" || token == "Q" || token == "cm" || token == "Tm" || token == "Tf" || token == "Td" ||
                token == "Tj" || token == "BT" || token == "ET") {
                operands.clear();
            } else {
                operands.push_back(token);
            }
        }
    }
    return runs;
}

// The smallest text of `page` (1-based) above `bottom` points from its foot, where the footer stands.
inline double SmallestText(const std::vector<PdfTextRun>& runs, int page, double bottom) {
    double smallest = 0;
    for (const PdfTextRun& run : runs) {
        if (run.page == page && run.y > bottom && (smallest == 0 || run.pt < smallest)) {
            smallest = run.pt;
        }
    }
    return smallest;
}

} // namespace korva::test
