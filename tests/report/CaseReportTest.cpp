// The case report read back with poppler's tools: its sections and numbers for the shipped example,
// the factor-space chart drawn for the page, the 40 x 40 case that must fit on its pages, and
// texts long enough to continue on further pages.
#include "report/CaseReport.h"

#include "WriteFailure.h"
#include "analysis/Fanal.h"
#include "case/SplitScale.h"
#include "case/Text.h"
#include "charts/FactorSpaceChart.h"
#include "charts/FasGeometry.h"
#include "io/CaseFile.h"
#include "io/NumberText.h"
#include "platform/Screen.h"

#include "PdfText.h"
#include "ShippedExample.h"

#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>

using namespace korva;
using namespace korva::test;
using cases::ToQ;

namespace {

// 40 scales and 40 concepts, with a few long texts, and answers that vary enough for a full analysis.
responce LargeCase() {
    responce r;
    r.Name = "Maximilian Mustermann-Lüdenscheid";
    r.BirthDate = "29.02.1984";
    r.TestDate = "01.03.2027";
    r.ScaleCount = MaxScales;
    r.ConceptCount = MaxConcepts;
    for (int s = 1; s <= MaxScales; ++s) {
        r.ScaleNames[s] = QStringLiteral("LINKS%1-RECHTS%1").arg(s, 2, 10, QLatin1Char('0')).toStdString();
    }
    r.ScaleNames[7] = "AUSSERORDENTLICH GEWISSENHAFT UND ZUVERLÄSSIG-AUSGESPROCHEN NACHLÄSSIG UND UNZUVERLÄSSIG";
    for (int c = 1; c <= MaxConcepts; ++c) {
        r.ConceptNames[c] = QStringLiteral("BEGRIFF %1").arg(c, 2, 10, QLatin1Char('0')).toStdString();
    }
    r.ConceptNames[5] = "MEINE GROSSMUTTER VÄTERLICHERSEITS IN IHREN BESTEN JAHREN";
    unsigned seed = 12345;
    for (int c = 1; c <= MaxConcepts; ++c) {
        for (int s = 1; s <= MaxScales; ++s) {
            seed = seed * 1103515245u + 12345u;
            r.Ratings[c][s] = static_cast<std::uint8_t>((seed >> 16) % 101);
        }
    }
    r.CurConcept = MaxConcepts + 1;
    r.CurScale = MaxScales + 1;
    return r;
}

class CaseReportTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        platform::SetTodayOverride(QStringLiteral("16.12.2026"));
    }
    void TearDown() override { platform::SetTodayOverride(std::nullopt); }

    // The report of `r` as `korva report` writes it: the case analysed, then its report.
    void WriteReport(const responce& r, const QString& pdf) {
        *result_ = Fanal::Analyse(r);
        QString error;
        ASSERT_EQ(test::WriteFailure(report::WriteCaseReport(r, *result_, {}, pdf)), "");
        ASSERT_TRUE(QFileInfo::exists(pdf));
    }

    // The analysis the report was written from, for the expected numbers.
    const Fanal::AnalysisResult& Analysed() const { return *result_; }

    std::unique_ptr<Fanal::AnalysisResult> result_ = std::make_unique<Fanal::AnalysisResult>();

    QTemporaryDir dir_;
};

TEST_F(CaseReportTest, ExampleCaseHasItsSectionsInOrderWithTheWindowsNumbers) {
    responce r = ShippedExample();
    // Times: a second and a bit for each answer, those to the second concept too fast.
    for (int c = 1; c <= r.ConceptCount; ++c) {
        for (int s = 1; s <= r.ScaleCount; ++s) {
            r.ResponseTimes[c][s] = c == 2 ? 100 + s : 1000 + 10 * c + s;
        }
    }
    const QString pdf = dir_.filePath(QStringLiteral("bericht.pdf"));
    WriteReport(r, pdf);
    ASSERT_TRUE(QFileInfo::exists(pdf));
    // The analysis came as a value: the engine's arrays, which the windows own, were never touched.
    EXPECT_EQ(Fanal::LastStatus(), Fanal::AnalysisStatus::NotRun);
    EXPECT_TRUE(Fanal::ScaleOrder == Fanal::ScaleOrderArray{});
    EXPECT_TRUE(Fanal::Loadings == Fanal::LoadingMatrix{});
    if (const QString keep = qEnvironmentVariable("KORVA_KEEP_REPORT"); !keep.isEmpty()) {
        QFile::remove(keep);
        QFile::copy(pdf, keep);
    }

    // The windows' bitmap fonts cannot go into a PDF: every font in it must be embedded.
    const QStringList fonts = Poppler(QStringLiteral("pdffonts"), {pdf}).split(QLatin1Char('\n')).mid(2);
    EXPECT_GE(fonts.size(), 2);
    for (const QString& font : fonts) {
        if (!font.trimmed().isEmpty()) {
            EXPECT_TRUE(font.contains(QStringLiteral(" yes "))) << font.toStdString();
        }
    }

    const int pages = PdfPages(pdf);
    EXPECT_EQ(pages, 8);
    const QString all = PageText(pdf);
    for (const QString& text : {QStringLiteral("Semantisches Differential – Bericht"), QStringLiteral("Anna Beispiel"),
                                QStringLiteral("01.02.1990"), QStringLiteral("15.12.2026"),
                                QStringLiteral("13 Skalen, 13 Begriffe"), QStringLiteral("Eigenwerte der Matrix"),
                                QStringLiteral("Sat-Limit 0.50"), QStringLiteral("Seite %1 von %1").arg(pages)}) {
        EXPECT_TRUE(all.contains(text)) << text.toStdString();
    }

    // The sections in their order; the charts start pages of their own.
    const int factors = PageOf(pdf, QStringLiteral("Faktorenanalyse"));
    const int correlations = PageOf(pdf, QStringLiteral("Korrelationsmatrix"));
    const int space = PageOf(pdf, QStringLiteral("Faktorenraum"));
    const int scores = PageOf(pdf, QStringLiteral("Faktorenwerte Die geschätzten Werte"));
    const int profile = PageOf(pdf, QStringLiteral("Profil Die Antworten als Profil"));
    const int distances = PageOf(pdf, QStringLiteral("Abstände der Begriffe Wie nah"));
    const int answers = PageOf(pdf, QStringLiteral("Antworten Die Antworten des Probanden"));
    const int statistics = PageOf(pdf, QStringLiteral("Mittelwerte und Standardabweichungen Die Antworten"));
    EXPECT_EQ(factors, 1);
    EXPECT_LE(factors, correlations);
    EXPECT_LT(correlations, space);
    EXPECT_EQ(scores, space);
    EXPECT_EQ(profile, space + 1);
    EXPECT_EQ(distances, profile + 1);
    EXPECT_EQ(answers, pages - 1);
    EXPECT_EQ(statistics, pages - 1);
    EXPECT_EQ(PageOf(pdf, QStringLiteral("Hinweise zur Datenqualität Diese Zahlen")), pages);

    const Fanal::AnalysisResult& a = Analysed();
    ASSERT_TRUE(a.Successful());
    const QString factorPages = PageText(pdf, factors, correlations);
    QString shares = QStringLiteral("Varianzanteil");
    for (int k = 1; k <= Fanal::FactorCount; ++k) {
        EXPECT_TRUE(factorPages.contains(io::FixedText(a.Eigenvalues[k], 2))) << k;
        shares += QLatin1Char(' ') + io::FixedText(100 * a.Eigenvalues[k] / r.ScaleCount, 1) + QStringLiteral(" %");
    }
    EXPECT_TRUE(factorPages.contains(shares)) << shares.toStdString();
    // The hints on the solution in the first section, before the factors.
    const QString first = PageText(pdf, 1, 1);
    const qsizetype hintsAt = first.indexOf(QStringLiteral("Hinweise zur Faktorenlösung"));
    EXPECT_GT(hintsAt, first.indexOf(QStringLiteral("13 Skalen, 13 Begriffe")));
    EXPECT_LT(hintsAt, first.indexOf(QStringLiteral("Faktorenanalyse Hauptfaktorenanalyse")));
    EXPECT_TRUE(first.contains(QStringLiteral("Skala 5 „UNRUHIG-RUHIG“ (1.1977) und Skala 7 „AKTIV-PASSIV“ (1.0475)")));
    EXPECT_TRUE(first.contains(QStringLiteral("Der Eigenwert steigt beim 5. Faktor wieder an")));

    // The distances: the self and the ideal compared, and D of every pair in the order of the concepts.
    const QString distancePages = PageText(pdf, distances, answers - 1);
    EXPECT_TRUE(distancePages.contains(
        QStringLiteral("A ist 3. ICH SELBST, B ist 10. WIE ICH SEIN MÖCHTE; ihr Abstand D beträgt 68.93.")));
    EXPECT_TRUE(distancePages.contains(QStringLiteral("13. FREUNDLICH-FEINDLICH 44 9 35")));
    EXPECT_TRUE(distancePages.contains(QStringLiteral("1. MUTTER 0.0 43.8 65.0 40.0")));
    const QString scorePages = PageText(pdf, scores, profile - 1);
    for (int c = 1; c <= r.ConceptCount; ++c) {
        const QString row = QStringLiteral("%1. %2 %3 %4 %5")
                                .arg(c)
                                .arg(ToQ(r.ConceptNames[c]), io::FixedText(a.FactorScores[c][1], 4),
                                     io::FixedText(a.FactorScores[c][2], 4), io::FixedText(a.FactorScores[c][3], 4));
        EXPECT_TRUE(scorePages.contains(row)) << row.toStdString();
    }
    for (int s = 1; s <= r.ScaleCount; ++s) {
        QString loadings = QStringLiteral("%1. %2").arg(s).arg(ToQ(r.ScaleNames[s]));
        for (int f = 1; f <= Fanal::CommunalityRow; ++f) {
            loadings += QLatin1Char(' ') + io::FixedText(a.Loadings[f][s], 4);
        }
        EXPECT_TRUE(factorPages.contains(loadings)) << loadings.toStdString();

        QString correlationRow = QStringLiteral("%1. %2").arg(s).arg(ToQ(r.ScaleNames[s]));
        for (int j = 1; j <= r.ScaleCount; ++j) {
            correlationRow += QLatin1Char(' ') + io::FixedText(a.RFull[s][j], 2);
        }
        EXPECT_TRUE(PageText(pdf, correlations, space - 1).contains(correlationRow)) << correlationRow.toStdString();

        // The profile's labels: both poles of every scale.
        const auto poles = SplitScale(ToQ(r.ScaleNames[s]));
        const QString profileText = PageText(pdf, profile, profile);
        EXPECT_TRUE(profileText.contains(poles.first) && profileText.contains(poles.second)) << s;
    }
    const QString answerPages = PageText(pdf, answers, pages - 1);
    for (int c = 1; c <= r.ConceptCount; ++c) {
        QString row = QStringLiteral("%1. %2").arg(c).arg(ToQ(r.ConceptNames[c]));
        for (int s = 1; s <= r.ScaleCount; ++s) {
            row += QLatin1Char(' ') + QString::number(r.Ratings[c][s]);
        }
        EXPECT_TRUE(answerPages.contains(row)) << row.toStdString();
    }

    // The hints: the times of each concept (count, quartiles and median, how many too fast) and the
    // figures as the answers table says them.
    const QString hints = PageText(pdf, pages, pages);
    for (const QString& text :
         {QStringLiteral("1. MUTTER 13 1014 1017 1020 0"), QStringLiteral("2. VATER 13 104 107 110 13"),
          QStringLiteral("Schneller als 300 ms 13 von 169 Antworten mit Zeit (7.7 %)"),
          QStringLiteral("Dauer der Beurteilung 2 min 50 s"), QStringLiteral("Betroffene Begriffe keiner")}) {
        EXPECT_TRUE(hints.contains(text)) << text.toStdString() << "\n" << hints.toStdString();
    }
}

// Corrected answers are listed in the order they were made, after the answers; a case without any has
// no such section.
TEST_F(CaseReportTest, CorrectionsAreListedOnlyWhenThereAreAny) {
    responce r = ShippedExample();
    const QString plain = dir_.filePath(QStringLiteral("ohne.pdf"));
    WriteReport(r, plain);
    EXPECT_FALSE(PageText(plain).contains(QStringLiteral("Korrekturen")));

    const int first = r.Ratings[2][3];
    r.Ratings[2][3] = 90;
    r.Corrections = {{2, 3, first, 80, "2026-12-16T10:15:42+01:00"}, {2, 3, 80, 90, "2026-12-17T08:05:00Z"}};
    const QString pdf = dir_.filePath(QStringLiteral("korrigiert.pdf"));
    WriteReport(r, pdf);
    const QString text = PageText(pdf);
    const QString item = QStringLiteral("2. %1, 3. %2").arg(ToQ(r.ConceptNames[2]), ToQ(r.ScaleNames[3]));
    const QString rows = QStringLiteral("%1 %2 80 16.12.2026 10:15 %1 80 90 17.12.2026 08:05").arg(item).arg(first);
    EXPECT_TRUE(text.contains(rows)) << text.toStdString();
    EXPECT_LE(PageOf(pdf, QStringLiteral("Antworten Die Antworten des Probanden")),
              PageOf(pdf, QStringLiteral("Korrekturen Antworten, die nach dem Rating")));
}

// The factor-space chart is drawn for the page: its labels in type no smaller than the footer's 7 points
// (scaled down from the window's chart they were under 4), no label covering another, and the names
// of points too close to stand apart joined, not lost. The example has a tight cluster; the 40 x 40 case
// has long pole blocks and 40 names.
TEST_F(CaseReportTest, FactorSpaceChartIsDrawnForThePage) {
    const auto chartWords = [](const QString& pdf, int page) {
        const std::vector<Word> words = Words(pdf);
        double top = 0;
        double bottom = 0;
        for (const Word& w : words) {
            if (w.page == page && w.text == QStringLiteral("Punkten.")) {
                top = w.yMax; // the end of the paragraph above the chart
            }
            if (w.page == page && w.text == QStringLiteral("Faktorenwerte") && bottom == 0) {
                bottom = w.yMin;
            }
        }
        EXPECT_GT(bottom, top);
        std::vector<Word> chart;
        std::copy_if(words.begin(), words.end(), std::back_inserter(chart),
                     [&](const Word& w) { return w.page == page && w.yMin > top && w.yMax < bottom; });
        return chart;
    };
    responce example;
    ASSERT_FALSE(io::ReadCaseFile(QStringLiteral(KORVA_SOURCE_DIR "/examples/beispiel.sed"), example));
    for (const responce& r : {example, LargeCase()}) {
        const QString pdf = dir_.filePath(QStringLiteral("faktorenraum.pdf"));
        WriteReport(r, pdf);
        const int page = PageOf(pdf, QStringLiteral("Faktorenraum"));
        ASSERT_GT(page, 0);
        constexpr double FooterTop = 57; // points above the foot of the page: the footer's margin
        EXPECT_GE(SmallestText(TextRuns(pdf), page, FooterTop), 7.0);

        const std::vector<Word> chart = chartWords(pdf, page);
        for (std::size_t i = 0; i < chart.size(); ++i) {
            for (std::size_t k = i + 1; k < chart.size(); ++k) {
                const Word& a = chart[i];
                const Word& b = chart[k];
                const double across = std::min(a.xMax, b.xMax) - std::max(a.xMin, b.xMin);
                const double down = std::min(a.yMax, b.yMax) - std::max(a.yMin, b.yMin);
                EXPECT_FALSE(across > 1 && down > 2) << a.text.toStdString() << " covers " << b.text.toStdString();
            }
        }
        // Every concept is named in the chart, joined or alone.
        QStringList shown;
        for (const Word& w : chart) {
            shown << w.text;
        }
        const QString text = shown.join(QLatin1Char(' '));
        for (int c = 1; c <= r.ConceptCount; ++c) {
            const QString first = ToQ(r.ConceptNames[c]).split(QLatin1Char(' ')).front();
            const QString name = ToQ(r.ConceptNames[c]).size() > 20 ? first : ToQ(r.ConceptNames[c]);
            EXPECT_TRUE(text.contains(name)) << name.toStdString();
        }
    }
}

TEST_F(CaseReportTest, FortyScalesAndFortyConceptsFitOnThePages) {
    const responce r = LargeCase();
    const QString pdf = dir_.filePath(QStringLiteral("gross.pdf"));
    WriteReport(r, pdf);
    if (const QString keep = qEnvironmentVariable("KORVA_KEEP_LARGE_REPORT"); !keep.isEmpty()) {
        QFile::remove(keep);
        QFile::copy(pdf, keep);
    }

    // Every text whole: words may wrap onto further lines, but each one is there.
    const QString all = PageText(pdf);
    for (int s = 1; s <= MaxScales; ++s) {
        for (const QString& word : ToQ(r.ScaleNames[s]).split(QRegularExpression(QStringLiteral("[ -]")))) {
            EXPECT_TRUE(all.contains(word)) << word.toStdString();
        }
        EXPECT_TRUE(all.contains(QStringLiteral("%1. ").arg(s))) << s;
    }
    for (int c = 1; c <= MaxConcepts; ++c) {
        for (const QString& word : ToQ(r.ConceptNames[c]).split(QLatin1Char(' '))) {
            EXPECT_TRUE(all.contains(word)) << word.toStdString();
        }
    }
    // The loadings start on page 1 under the eigenvalue chart and go on on page 2 under the repeated
    // header.
    EXPECT_TRUE(PageText(pdf, 1, 1).contains(QStringLiteral("1. LINKS01-RECHTS01")));
    const QString second = PageText(pdf, 2, 2);
    EXPECT_TRUE(second.startsWith(QStringLiteral("Eigenwerte und Ladungen (Fortsetzung) Eigenwerte 1. E-Wert")))
        << second.left(200).toStdString();
    EXPECT_TRUE(second.contains(QStringLiteral("Skalen 1. Faktor 2. Faktor 3. Faktor 4. Faktor 5. Faktor h^2")));
    EXPECT_TRUE(second.contains(QStringLiteral("40. LINKS40-RECHTS40")));

    // Every correlation and every answer is in one of the column blocks.
    EXPECT_GE(all.count(QStringLiteral("1.00")), MaxScales);
    EXPECT_TRUE(all.contains(QStringLiteral("Korrelationen, Spalten 1 bis")));
    EXPECT_TRUE(all.contains(QStringLiteral("Antworten, Spalten 1 bis")));
    EXPECT_TRUE(all.contains(QRegularExpression(QStringLiteral("Spalten \\d+ bis 40"))));

    // Nothing runs off a page: every word lies inside the page, clear of its edges.
    const std::vector<Word> words = Words(pdf);
    ASSERT_GT(words.size(), 1000u);
    constexpr double Edge = 24.0; // points
    for (const Word& w : words) {
        EXPECT_GE(w.xMin, Edge) << w.page << " " << w.text.toStdString();
        EXPECT_LE(w.xMax, w.pageWidth - Edge) << w.page << " " << w.text.toStdString();
        EXPECT_GE(w.yMin, Edge) << w.page << " " << w.text.toStdString();
        EXPECT_LE(w.yMax, w.pageHeight - Edge) << w.page << " " << w.text.toStdString();
    }
}

// Texts of several kilobytes: shortened to their start with a number in the tables and charts, and
// whole once in "Lange Texte", wrapped over further pages; every word kept and every word of the tables
// inside its page. A text longer than a report should print is printed as far as it goes, and says so.
TEST_F(CaseReportTest, LongTextsContinueOnFurtherPages) {
    responce r = ShippedExample();
    const auto words = [](const QString& stem, int count) {
        QStringList list;
        for (int k = 1; k <= count; ++k) {
            list << QStringLiteral("%1%2").arg(stem).arg(k, 4, 10, QLatin1Char('0'));
        }
        return list;
    };
    const QStringList name = words(QStringLiteral("Name"), 400);
    const QStringList left = words(QStringLiteral("Links"), 600);
    const QStringList right = words(QStringLiteral("Rechts"), 600);
    r.Name = name.join(QLatin1Char(' ')).toStdString();
    r.ScaleNames[1] = (left.join(QLatin1Char(' ')) + QLatin1Char('-') + right.join(QLatin1Char(' '))).toStdString();
    const QStringList endless = words(QStringLiteral("Endlos"), 3000); // 33,000 characters
    r.ConceptNames[2] = endless.join(QLatin1Char(' ')).toStdString();
    const QString pdf = dir_.filePath(QStringLiteral("lang.pdf"));
    WriteReport(r, pdf);

    const QString all = PageText(pdf);
    for (const QString& w : name + left + right + endless.mid(0, 1800)) {
        ASSERT_TRUE(all.contains(w)) << w.toStdString();
    }
    EXPECT_FALSE(all.contains(endless.last()));
    EXPECT_TRUE(all.contains(QRegularExpression(QStringLiteral("Endlos\\d{4} \\.\\.\\. \\(Die übrigen 1\\d{4} Zeichen "
                                                               "stehen nur in der Falldatei\\.\\)"))))
        << all.right(300).toStdString();
    const int longTexts = PageOf(pdf, QStringLiteral("Lange Texte"));
    ASSERT_GT(longTexts, 0);
    EXPECT_TRUE(PageText(pdf, longTexts, longTexts)
                    .contains(QStringLiteral("[1] Name (%1 Zeichen) Name0001").arg(r.Name.size())));
    // Before it, in the tables, the start of the scale with its number (the page text is NFKC: "…" reads "...").
    EXPECT_TRUE(PageText(pdf, 1, longTexts - 1).contains(QStringLiteral("Links0010 ...-Rechts0001")));
    EXPECT_FALSE(PageText(pdf, 1, longTexts - 1).contains(left.last()));

    // The charts cut labels that long at their edges; the tables and texts keep to the page.
    const int space = PageOf(pdf, QStringLiteral("Faktorenraum"));
    const int profile = PageOf(pdf, QStringLiteral("Profil Die Antworten als Profil"));
    constexpr double Edge = 24.0; // points
    for (const Word& w : Words(pdf)) {
        if (w.page != space && w.page != profile) {
            EXPECT_TRUE(w.xMin >= Edge && w.xMax <= w.pageWidth - Edge && w.yMin >= Edge &&
                        w.yMax <= w.pageHeight - Edge)
                << w.page << " " << w.text.toStdString();
        }
    }
}

} // namespace
