// The reports in the whole program: `korva report` and `korva compare -o` write what the windows'
// "Bericht (PDF)" writes.
#include "analysis/Fanal.h"
#include "io/CaseFile.h"
#include "report/CaseReport.h"
#include "report/ComparisonReport.h"
#include "study/CaseMatch.h"
#include "study/Comparison.h"
#include "study/StudyCase.h"

#include "PdfText.h"
#include "WriteFailure.h"

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace korva;
using namespace korva::test;

namespace {

class ProgramReportTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

    QTemporaryDir dir_;
};

// The fonts of a PDF, without the subset prefix ("ABCDEF+Tahoma" is Tahoma).
QStringList PdfFonts(const QString& pdf) {
    QStringList fonts;
    const QStringList lines = Poppler(QStringLiteral("pdffonts"), {pdf}).split(QLatin1Char('\n'));
    for (qsizetype k = 2; k < lines.size(); ++k) {
        const QString name = lines[k].section(QLatin1Char(' '), 0, 0).section(QLatin1Char('+'), -1);
        if (!name.isEmpty() && !fonts.contains(name)) {
            fonts << name;
        }
    }
    fonts.sort();
    return fonts;
}

// Every word with its place, rounded to a tenth of a point.
QStringList PlacedWords(const QString& pdf) {
    QStringList placed;
    for (const Word& w : Words(pdf)) {
        placed << QStringLiteral("%1 %2 %3 %4")
                      .arg(QString::number(w.page), QString::number(w.xMin, 'f', 1), QString::number(w.yMin, 'f', 1),
                           w.text);
    }
    return placed;
}

} // namespace

// `korva report` and `korva compare -o` write what the windows' "Bericht (PDF)" writes: the same fonts,
// the same words in the same places.
TEST_F(ProgramReportTest, TheCommandLineWritesTheWindowsReportsInTheSameFonts) {
    const QString example = QStringLiteral(KORVA_SOURCE_DIR "/examples/beispiel.sed");
    responce second;
    ASSERT_FALSE(io::ReadCaseFile(example, second));
    second.Name = "Özdemir, Ayşe";
    second.Ratings[1][1] = 90;
    const QString other = dir_.filePath(QStringLiteral("zweiter.sed"));
    ASSERT_EQ(test::WriteFailure(io::WriteCaseFile(other, second)), "");

    const auto program = [](const QStringList& arguments) {
        QProcess korva;
        korva.start(QStringLiteral(KORVA_EXECUTABLE), arguments);
        EXPECT_TRUE(korva.waitForFinished(60000));
        EXPECT_EQ(korva.exitCode(), 0) << korva.readAllStandardError().toStdString();
    };

    // The case report, as "Bericht (PDF)" writes it from the case and its analysis.
    responce first;
    ASSERT_FALSE(io::ReadCaseFile(example, first));
    const Fanal::AnalysisResult analysed = Fanal::Analyse(first);
    ASSERT_EQ(analysed.status, Fanal::AnalysisStatus::Successful);
    const QString windowCase = dir_.filePath(QStringLiteral("fenster.pdf"));
    ASSERT_EQ(test::WriteFailure(report::WriteCaseReport(first, analysed, {}, windowCase)), "");
    const QString lineCase = dir_.filePath(QStringLiteral("befehl.pdf"));
    program({QStringLiteral("report"), example, QStringLiteral("-o"), lineCase});

    // The comparison report.
    std::vector<study::StudyCase> cases(2);
    ASSERT_FALSE(study::ReadStudyCase(example, cases[0]));
    ASSERT_FALSE(study::ReadStudyCase(other, cases[1]));
    study::CaseMatch match;
    QString error;
    ASSERT_TRUE(study::MatchCases(cases, match, error)) << error.toStdString();
    const study::Comparison comparison = study::CompareCases(cases, std::move(match));
    const QString windowComparison = dir_.filePath(QStringLiteral("vergleich-fenster.pdf"));
    ASSERT_EQ(test::WriteFailure(report::WriteComparisonReport(cases, comparison, windowComparison)), "");
    const QString lineComparison = dir_.filePath(QStringLiteral("vergleich-befehl.pdf"));
    program({QStringLiteral("compare"), example, other, QStringLiteral("-o"), lineComparison});

    for (const auto& [window, line] : {std::pair{windowCase, lineCase}, std::pair{windowComparison, lineComparison}}) {
        SCOPED_TRACE(QFileInfo(window).fileName().toStdString());
        const std::string fonts = PdfFonts(window).join(QLatin1Char(' ')).toStdString();
        EXPECT_NE(fonts.find("Tahoma"), std::string::npos) << fonts;
        EXPECT_EQ(PdfFonts(line).join(QLatin1Char(' ')).toStdString(), fonts);
        EXPECT_EQ(PlacedWords(line).join(QLatin1Char('\n')).toStdString(),
                  PlacedWords(window).join(QLatin1Char('\n')).toStdString());
    }
}
