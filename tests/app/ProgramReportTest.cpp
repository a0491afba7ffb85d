// The report in the whole program: the tables window, `korva analyse` and the report show the same
// numbers, and the main window's report command writes the report of the case on the screen.
#include "RecordingResponder.h"
#include "WriteFailure.h"
#include "analysis/Fanal.h"
#include "app/CaseFlow.h"
#include "app/SDAppForm.h"
#include "case/CaseSession.h"
#include "case/CaseState.h"
#include "case/Text.h"
#include "io/CaseFile.h"
#include "io/NumberText.h"
#include "platform/Screen.h"
#include "report/CaseReport.h"
#include "report/ComparisonReport.h"
#include "study/CaseMatch.h"
#include "study/Comparison.h"
#include "study/StudyCase.h"
#include "views/FAForm.h"
#include "views/StringGrid.h"
#include "views/fasForm.h"

#include "CliRunner.h"
#include "PdfText.h"
#include "ShippedExample.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

using namespace korva;
using namespace korva::test;

namespace {

class ProgramReportTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        ResetCaseState();
        platform::SetTodayOverride(QStringLiteral("16.12.2026"));
    }
    void TearDown() override {
        platform::SetTodayOverride(std::nullopt);
        ResetCaseState();
    }

    QTemporaryDir dir_;
};

// One rule for every number: the tables window, `korva analyse` and the report show the example case's
// numbers alike, and a number that rounds to zero has no minus sign (r = -0.0049 between scales 5
// and 6 is "0.00").
TEST_F(ProgramReportTest, WindowCommandLineAndReportShowTheSameNumbers) {
    const QString path = QStringLiteral(KORVA_SOURCE_DIR "/examples/beispiel.sed");
    ASSERT_FALSE(io::ReadCaseFile(path, *CaseData));
    CaseComplete = IsComplete(*CaseData);
    ASSERT_TRUE(Fanal::RunAnalysis(*CaseData));
    ResultsReady = true;
    ASSERT_LT(Fanal::RFull[5][6], 0.0);
    ASSERT_GT(Fanal::RFull[5][6], -0.005);
    const responce& r = *CaseData;

    // The rows of the window's two views, each as the name and its numbers.
    platform::SetScreenSizeOverride(QSize(1920, 1080));
    auto form = std::make_unique<TFAForm>();
    FAForm = form.get();
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    const auto rows = [&form](int firstRow, int firstColumn) {
        const StringGrid* g = form->FASkalenGrid;
        QStringList texts;
        for (int row = firstRow; row < g->rowCount(); ++row) {
            QString text = g->Cell(0, row);
            for (int column = firstColumn; column < g->columnCount(); ++column) {
                text += QLatin1Char(' ') + g->Cell(column, row);
            }
            texts << text;
        }
        return texts;
    };
    form->ShowFaktorMatrix();
    QStringList eigenvalues;
    for (int k = 1; k <= Fanal::FactorCount; ++k) {
        eigenvalues << form->FASkalenGrid->Cell(k, 1);
    }
    const QStringList loadings = rows(3, 1);
    form->ShowKorrMatrix();
    const QStringList correlations = rows(1, 1);
    EXPECT_EQ(form->FASkalenGrid->Cell(6, 5), QStringLiteral("0.00"));
    FAForm = nullptr;
    form.reset();
    platform::SetScreenSizeOverride(std::nullopt);
    ASSERT_EQ(loadings.size(), r.ScaleCount);
    ASSERT_EQ(correlations.size(), r.ScaleCount);

    const CliResult analysed = RunCli({QStringLiteral("analyse"), path});
    ASSERT_EQ(analysed.status, 0) << analysed.err;
    const QString cli = ToQ(analysed.out).simplified();
    const QString pdf = dir_.filePath(QStringLiteral("beispiel.pdf"));
    const CliResult reported = RunCli({QStringLiteral("report"), path, QStringLiteral("-o"), pdf});
    ASSERT_EQ(reported.status, 0) << reported.err;
    const QString report = PageText(pdf);

    EXPECT_TRUE(cli.contains(eigenvalues.join(QLatin1Char(' '))));
    EXPECT_TRUE(report.contains(eigenvalues.join(QLatin1Char(' '))));
    for (int s = 1; s <= r.ScaleCount; ++s) {
        const QString loadingRow = loadings[s - 1];
        EXPECT_TRUE(cli.contains(loadingRow)) << loadingRow.toStdString();
        EXPECT_TRUE(report.contains(QStringLiteral("%1. %2").arg(s).arg(loadingRow))) << loadingRow.toStdString();
        const QString correlationRow = correlations[s - 1];
        EXPECT_TRUE(cli.contains(correlationRow)) << correlationRow.toStdString();
        EXPECT_TRUE(report.contains(correlationRow)) << correlationRow.toStdString();
    }
    // The scales' means and standard deviations, and the scores, which the window only draws: the
    // command line and the report agree.
    for (int s = 1; s <= r.ScaleCount; ++s) {
        const QString stats = QStringLiteral("%1 %2 %3")
                                  .arg(ToQ(r.ScaleNames[s]), io::FixedText(Fanal::ScaleStats[s].mean, 2),
                                       io::FixedText(Fanal::ScaleStats[s].sd, 2));
        EXPECT_TRUE(cli.contains(stats)) << stats.toStdString();
        EXPECT_TRUE(report.contains(QStringLiteral("%1. %2").arg(s).arg(stats))) << stats.toStdString();
    }
    for (int c = 1; c <= r.ConceptCount; ++c) {
        QString scores = ToQ(r.ConceptNames[c]);
        for (int f = 1; f <= Fanal::ScoredFactors; ++f) {
            scores += QLatin1Char(' ') + io::FixedText(Fanal::FactorScores[c][f], 4);
        }
        EXPECT_TRUE(cli.contains(scores)) << scores.toStdString();
        EXPECT_TRUE(report.contains(scores)) << scores.toStdString();
    }
    static const QRegularExpression negativeZero(QStringLiteral("-0\\.0+(?![0-9])"));
    EXPECT_FALSE(cli.contains(negativeZero));
    EXPECT_FALSE(report.contains(negativeZero));
    EXPECT_FALSE(correlations.join(QLatin1Char(' ')).contains(negativeZero));
}

// The main window's command: refused without results, else the report goes where the save dialog
// says (a name without a suffix gets ".pdf"); a report that cannot be written is reported.
TEST_F(ProgramReportTest, MainWindowWritesTheReportOfTheCaseOnTheScreen) {
    platform::SetScreenSizeOverride(QSize(1024, 768));
    platform::RecordingResponder responder;
    auto window = std::make_unique<TSDAppForm>();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));

    *CaseData = ShippedExample();
    window->ReportAction->trigger();
    ASSERT_EQ(responder.messages.size(), 1);
    EXPECT_EQ(responder.messages[0].text, TSDAppForm::NoResultsText);
    EXPECT_TRUE(responder.files.isEmpty());

    ASSERT_TRUE(Fanal::RunAnalysis(*CaseData));
    ResultsReady = true;
    // The examiner leaves the limit at 0.3 in the factor-space chart.
    TfasForm chart;
    window->Flow().ConnectFactorSpaceChart(chart);
    chart.limitEdit->setText(QStringLiteral("0.3"));
    responder.messages.clear();
    responder.paths = {dir_.filePath(QStringLiteral("bericht")), QString(),
                       dir_.filePath(QStringLiteral("fehlt/bericht.pdf"))};
    window->ReportAction->trigger();
    ASSERT_EQ(responder.files.size(), 1);
    EXPECT_TRUE(responder.files[0].save);
    // Its own title and file type, not those of "Fall speichern".
    EXPECT_EQ(responder.files[0].filter, QStringLiteral("PDF-Dateien (*.pdf)|*.pdf"));
    EXPECT_EQ(responder.files[0].title, QStringLiteral("Bericht speichern"));
    // A case without a file of its own: the documents folder.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    EXPECT_EQ(QFileInfo(responder.files[0].suggested).absolutePath(),
              QFileInfo(documents.isEmpty() ? QDir::homePath() : documents).absoluteFilePath());
    EXPECT_TRUE(responder.files[0].suggested.endsWith(QStringLiteral(".pdf")));
    // Afterwards a message says where the report is.
    ASSERT_EQ(responder.messages.size(), 1);
    EXPECT_EQ(responder.messages[0].type, platform::MessageType::Information);
    EXPECT_EQ(responder.messages[0].text,
              QStringLiteral("Der Bericht ist unter „%1“ gespeichert.")
                  .arg(QDir::toNativeSeparators(dir_.filePath(QStringLiteral("bericht.pdf")))));
    responder.messages.clear();
    EXPECT_FALSE(QFileInfo(dir_.filePath(QStringLiteral("bericht.pdf"))).permissions() &
                 (QFileDevice::ReadGroup | QFileDevice::ReadOther));
    const QString text = PageText(dir_.filePath(QStringLiteral("bericht.pdf")));
    EXPECT_TRUE(text.contains(QStringLiteral("Anna Beispiel")));
    EXPECT_TRUE(text.contains(QStringLiteral("Sat-Limit 0.30"))) << text.toStdString();
    chart.limitEdit->setText(QStringLiteral("0.5"));

    window->ReportAction->trigger(); // cancelled: nothing happens
    EXPECT_TRUE(responder.messages.isEmpty());

    window->ReportAction->trigger();
    ASSERT_EQ(responder.messages.size(), 1);
    EXPECT_EQ(responder.messages[0].type, platform::MessageType::Warning);
    EXPECT_TRUE(responder.messages[0].text.contains(QStringLiteral("bericht.pdf")));

    // A case opened from a file: the report is proposed beside it, named after it.
    QString refusal;
    ASSERT_TRUE(CaseOpened(dir_.filePath(QStringLiteral("anna.sed")), refusal)) << refusal.toStdString();
    responder.paths = {QString()};
    window->ReportAction->trigger();
    EXPECT_EQ(responder.files.back().suggested, dir_.filePath(QStringLiteral("anna.pdf")));
    ResetCaseSession();

    window.reset();
    platform::SetScreenSizeOverride(std::nullopt);
}

} // namespace

namespace {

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
    platform::SetTodayOverride(std::nullopt); // the program on the command line has today's date too
    const QString example = QStringLiteral(KORVA_SOURCE_DIR "/examples/beispiel.sed");
    responce second;
    ASSERT_FALSE(io::ReadCaseFile(example, second));
    second.Name = "Özdemir, Ayşe";
    second.Ratings[1][1] = 90;
    QString error;
    const QString other = dir_.filePath(QStringLiteral("zweiter.sed"));
    ASSERT_EQ(test::WriteFailure(io::WriteCaseFile(other, second)), "");

    const auto program = [](const QStringList& arguments) {
        QProcess korva;
        korva.start(QStringLiteral(KORVA_EXECUTABLE), arguments);
        EXPECT_TRUE(korva.waitForFinished(60000));
        EXPECT_EQ(korva.exitCode(), 0) << korva.readAllStandardError().toStdString();
    };

    // The case report.
    ASSERT_FALSE(io::ReadCaseFile(example, *CaseData));
    ASSERT_TRUE(Fanal::RunAnalysis(*CaseData));
    const QString windowCase = dir_.filePath(QStringLiteral("fenster.pdf"));
    ASSERT_EQ(test::WriteFailure(report::WriteCaseReport(*CaseData, Fanal::StoredResult(), {}, windowCase)), "");
    const QString lineCase = dir_.filePath(QStringLiteral("befehl.pdf"));
    program({QStringLiteral("report"), example, QStringLiteral("-o"), lineCase});

    // The comparison report.
    std::vector<study::StudyCase> cases(2);
    ASSERT_FALSE(study::ReadStudyCase(example, cases[0]));
    ASSERT_FALSE(study::ReadStudyCase(other, cases[1]));
    study::CaseMatch match;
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
