// The comparison report's pages read back: the cases, a chart per concept in every case, the distances
// (for two cases the concepts that moved most first, for more every pair and every concept).
#include "report/ComparisonReport.h"

#include "WriteFailure.h"
#include "io/NumberText.h"
#include "study/CaseMatch.h"

#include "CaseFixtures.h"
#include "PdfText.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace korva;

namespace {

const QStringList Scales{QStringLiteral("gut-schlecht"), QStringLiteral("stark-schwach"), QStringLiteral("warm-kalt")};

study::StudyCase Case(const QString& file, const char* name, const QStringList& concepts, int shift,
                      const QStringList& scales = Scales) {
    study::StudyCase c;
    c.file = file;
    // Concept i moves by i × shift on the first scale: the later a concept, the more it moves.
    c.record = test::BuildCase(
        scales, concepts, [shift](int i, int s) { return s == 1 ? 10 + i * shift : 50; },
        static_cast<int>(scales.size() * concepts.size()));
    c.record.Name = name;
    c.record.BirthDate = "07.08.1970";
    c.record.TestDate = "01.02.2026";
    return c;
}

class ComparisonReportTest : public ::testing::Test {
protected:
    QString Render(const std::vector<study::StudyCase>& cases) {
        study::CaseMatch match;
        QString error;
        EXPECT_TRUE(study::MatchCases(cases, match, error)) << error.toStdString();
        const study::Comparison comparison = study::CompareCases(cases, std::move(match));
        const QString pdf = dir_.filePath(QStringLiteral("vergleich.pdf"));
        EXPECT_EQ(test::WriteFailure(report::WriteComparisonReport(cases, comparison, pdf)), "");
        return pdf;
    }
    QTemporaryDir dir_;
};

TEST_F(ComparisonReportTest, APairListsTheConceptsThatMovedMostFirst) {
    const QStringList concepts{QStringLiteral("Vater"), QStringLiteral("Mutter"), QStringLiteral("Arbeit")};
    const QString pdf = Render({Case(QStringLiteral("/daten/vorher.sed"), "Anna", concepts, 0),
                                Case(QStringLiteral("/daten/nachher.sed"), "Anna", concepts + QStringList{"Ich"}, 10)});
    const QString text = test::PageText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("1 Anna 07.08.1970 01.02.2026 vorher.sed")));
    EXPECT_TRUE(text.contains(QStringLiteral("2 Anna 07.08.1970 01.02.2026 nachher.sed")));
    EXPECT_TRUE(text.contains(QStringLiteral("„Ich“")));
    // One chart of each concept in every case, under its number and name, before the distances.
    const qsizetype distances = text.indexOf(QStringLiteral("Der Abstand D zweier Fälle"));
    for (const QString& heading :
         {QStringLiteral("1. Vater"), QStringLiteral("2. Mutter"), QStringLiteral("3. Arbeit")}) {
        const qsizetype at = text.indexOf(heading);
        EXPECT_NE(at, -1) << heading.toStdString();
        EXPECT_LT(at, distances) << heading.toStdString();
    }
    EXPECT_FALSE(text.contains(QStringLiteral("4. Ich")));
    // D: Arbeit 30, Mutter 20, Vater 10; over all √(900 + 400 + 100).
    const qsizetype arbeit = text.indexOf(QStringLiteral("3. Arbeit 30.00"));
    const qsizetype mutter = text.indexOf(QStringLiteral("2. Mutter 20.00"));
    const qsizetype vater = text.indexOf(QStringLiteral("1. Vater 10.00"));
    ASSERT_NE(arbeit, -1) << text.toStdString();
    EXPECT_LT(arbeit, mutter);
    EXPECT_LT(mutter, vater);
    EXPECT_TRUE(text.contains(QStringLiteral("Alle Begriffe ") + io::FixedText(std::sqrt(1400.0), 2)));
}

TEST_F(ComparisonReportTest, ManyCasesGiveEveryPairOverAllAndPerConcept) {
    const QStringList concepts{QStringLiteral("Vater"), QStringLiteral("Mutter")};
    const QString pdf =
        Render({Case(QStringLiteral("a.sed"), "A", concepts, 0), Case(QStringLiteral("b.sed"), "B", concepts, 10),
                Case(QStringLiteral("c.sed"), "C", concepts, 20)});
    const QString text = test::PageText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("Mittelwert")));
    // 1-2: Vater 10, Mutter 20; 1-3: 20, 40; 2-3: 10, 20. The blanks around a pair's dash come and go.
    const QString packed = QString(text).remove(QLatin1Char(' '));
    for (const QString& row : {QStringLiteral("1–2") + io::FixedText(std::sqrt(500.0), 2),
                               QStringLiteral("1–3") + io::FixedText(std::sqrt(2000.0), 2),
                               QStringLiteral("1–320.0040.00"), QStringLiteral("2–310.0020.00")}) {
        EXPECT_TRUE(packed.contains(row)) << row.toStdString() << "\n" << text.toStdString();
    }
}

} // namespace

// The charts are drawn for the page: poles too long to stand beside the chart are shortened rather than
// the chart scaled down to a type too small to read (the footer's 7 points are the smallest text on any
// page), and the key gives a long entry a column wide enough to hold it whole.
TEST_F(ComparisonReportTest, ChartsKeepTheirTypeReadableAndTheirKeysWhole) {
    const QStringList scales{
        QStringLiteral("gut-schlecht"),
        QStringLiteral("AUSSERORDENTLICH GEWISSENHAFT UND ZUVERLÄSSIG IN ALLEN LAGEN DES LEBENS-AUSGESPROCHEN "
                       "NACHLÄSSIG UND UNZUVERLÄSSIG IN ALLEN LAGEN DES LEBENS"),
        QStringLiteral("warm-kalt")};
    const QStringList concepts{QStringLiteral("Vater"), QStringLiteral("Mutter")};
    std::vector<study::StudyCase> cases;
    for (const char* name : {"Maximiliane Mustermann-Lüdenscheid von Hohenstein", "Özdemir", "Zander"}) {
        cases.push_back(Case(QStringLiteral("%1.sed").arg(cases.size()), name, concepts, 10, scales));
    }
    const QString pdf = Render(cases);
    const std::vector<test::PdfTextRun> runs = test::TextRuns(pdf);
    ASSERT_FALSE(runs.empty());
    constexpr double FooterTop = 57; // points above the foot of the page: the footer's margin
    for (int page = 1; page <= test::PdfPages(pdf); ++page) {
        EXPECT_GE(test::SmallestText(runs, page, FooterTop), 7.0) << "page " << page;
    }
    const QString text = test::PageText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("AUSSERORDENTLICH"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("1 Maximiliane Mustermann-Lüdenscheid von Hohenstein, 01.02.2026")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Mittelwert ± 1 Standardabweichung")));
}
