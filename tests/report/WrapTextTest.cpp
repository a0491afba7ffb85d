// Breaking the report's texts into lines: every line fits, nothing is lost, lines break after blanks
// and hyphens, and a long word fills each line before it is broken. Its speed: bench/ReportBench.
#include "report/WrapText.h"

#include <QFont>
#include <QFontMetrics>

#include <gtest/gtest.h>

using namespace korva;

namespace {

QFontMetrics Metrics() {
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    return QFontMetrics(font);
}

// The text without blanks, which the breaks may drop at the ends of lines.
QString Letters(const QString& text) {
    QString letters = text;
    letters.remove(QLatin1Char(' '));
    return letters;
}

TEST(WrapTextTest, LinesFitAndKeepEveryLetter) {
    const QFontMetrics fm = Metrics();
    const QString word = QStringLiteral("Donaudampfschifffahrtsgesellschaftskapitänsmütze").repeated(8);
    const struct {
        const char* what;
        QString text;
        int width;
    } cases[] = {
        {"words", QStringLiteral("SCHÖN HÄSSLICH STARK SCHWACH OFFEN VERSCHLOSSEN ").repeated(6), 150},
        {"hyphens", QStringLiteral("AUSSERORDENTLICH-GEWISSENHAFT-ZUVERLÄSSIG-"), 120},
        {"one long word", word, 200},
        {"words and a long word", QStringLiteral("Name: ") + word + QStringLiteral(" und mehr"), 90},
        {"surrogate pairs", QString::fromUtf8("\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600"), 1},
        {"blanks only", QStringLiteral("      "), 40},
        {"empty", QString(), 40},
    };
    for (const auto& c : cases) {
        const QStringList lines = WrapText(c.text, fm, c.width);
        ASSERT_FALSE(lines.isEmpty()) << c.what;
        EXPECT_EQ(Letters(lines.join(QString())), Letters(c.text)) << c.what;
        for (const QString& line : lines) {
            // Only a single character (or surrogate pair) may be wider than the line.
            if (line.size() > 1 && !(line.size() == 2 && line[0].isHighSurrogate())) {
                EXPECT_LE(fm.horizontalAdvance(line), c.width) << c.what << ": " << line.toStdString();
            }
            EXPECT_FALSE(line.endsWith(QLatin1Char(' '))) << c.what;
            EXPECT_FALSE(!line.isEmpty() && line.back().isHighSurrogate()) << c.what;
        }
    }
}

TEST(WrapTextTest, BreaksAfterBlanksAndHyphensAndFillsLinesOfALongWord) {
    const QFontMetrics fm = Metrics();
    const QString poles = QStringLiteral("GEWISSENHAFT-NACHLÄSSIG");
    const int width = fm.horizontalAdvance(poles) - 1;
    EXPECT_EQ(WrapText(poles, fm, width), (QStringList{QStringLiteral("GEWISSENHAFT-"), QStringLiteral("NACHLÄSSIG")}));
    EXPECT_EQ(WrapText(QStringLiteral("SEHR GUT"), fm, fm.horizontalAdvance(QStringLiteral("SEHR GU"))),
              (QStringList{QStringLiteral("SEHR"), QStringLiteral("GUT")}));

    // A word wider than the line is broken where the line is full: one more letter would not fit.
    const QString word = QStringLiteral("Abcdefghijklmnopqrstuvwxyzäöü").repeated(200);
    const QStringList lines = WrapText(word, fm, 180);
    ASSERT_GT(lines.size(), 10);
    qsizetype at = 0;
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        at += lines[i].size();
        EXPECT_GT(fm.horizontalAdvance(lines[i] + word[at]), 180) << i << ": " << lines[i].toStdString();
    }
}

} // namespace
