// The case report: `korva report` on case files, the PDF's pages and texts read back with poppler's
// pdftotext, the 40 x 40 case that must fit on its pages, and the main window's report command.
#include "views/Report.h"
#include "analysis/Fanal.h"
#include "app/CaseSession.h"
#include "app/CaseState.h"
#include "app/SDAppForm.h"
#include "cli/Cli.h"
#include "cli/ReportCommand.h"
#include "io/CaseFile.h"
#include "io/CsvRatings.h"
#include "io/NumberText.h"
#include "platform/RecordingResponder.h"
#include "platform/Screen.h"
#include "rating/SplitScale.h"
#include "views/FAForm.h"
#include "views/FasGeometry.h"
#include "views/StringGrid.h"
#include "views/fasForm.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <QLabel>
#include <gtest/gtest.h>

#include <memory>

using namespace korva;

namespace {

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

// Runs a poppler tool and returns its standard output (UTF-8).
QString Poppler(const QString& tool, const QStringList& arguments) {
    QProcess p;
    p.start(tool, arguments);
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        ADD_FAILURE() << tool.toStdString() << " failed: " << p.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

int PageCount(const QString& pdf) {
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(Poppler(QStringLiteral("pdfinfo"), {pdf}));
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

// The text of the pages first..last (1-based) as laid out, so that a table row stays one line;
// whitespace runs made single blanks and ligatures ("fi") spelled out.
QString PageText(const QString& pdf, int first = 0, int last = 0) {
    QStringList args{QStringLiteral("-layout")};
    if (first > 0) {
        args << QStringLiteral("-f") << QString::number(first) << QStringLiteral("-l") << QString::number(last);
    }
    args << pdf << QStringLiteral("-");
    return Poppler(QStringLiteral("pdftotext"), args).normalized(QString::NormalizationForm_KC).simplified();
}

// The page (1-based) whose text holds `text`, or 0.
int PageOf(const QString& pdf, const QString& text) {
    for (int page = 1; page <= PageCount(pdf); ++page) {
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
std::vector<Word> Words(const QString& pdf) {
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

// The shipped example as a complete case of a participant.
responce ExampleCase() {
    responce r;
    QString error;
    const QString csv = QStringLiteral(KORVA_SOURCE_DIR "/examples/beispiel.csv");
    EXPECT_TRUE(ReadRatingsCsv(csv, r, error)) << error.toStdString();
    r.Name = "Anna Beispiel";
    r.BirthDate = "01.02.1990";
    r.TestDate = "15.12.2026";
    r.CurConcept = static_cast<std::uint8_t>(r.ConceptCount + 1);
    r.CurScale = static_cast<std::uint8_t>(r.ScaleCount + 1);
    // Times: a second and a bit for each answer, those to the second concept too fast.
    for (int c = 1; c <= r.ConceptCount; ++c) {
        for (int s = 1; s <= r.ScaleCount; ++s) {
            r.ResponseTimes[c][s] = c == 2 ? 100 + s : 1000 + 10 * c + s;
        }
    }
    return r;
}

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

class ReportTest : public ::testing::Test {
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

    QString SaveCase(const responce& r, const QString& name, bool complete = true) {
        const QString path = dir_.filePath(name);
        QString error;
        EXPECT_TRUE(io::WriteCaseFile(path, r, complete, error)) << error.toStdString();
        return path;
    }

    int Report(const QStringList& arguments) {
        out_.clear();
        err_.clear();
        return cli::RunReport(arguments, out_, err_);
    }

    // The analysis of `r` as the report saw it, for the expected numbers.
    static void Analyse(const responce& r) {
        *CaseData = r;
        ASSERT_TRUE(Fanal::RunAnalysis(*CaseData));
    }

    QTemporaryDir dir_;
    std::string out_;
    std::string err_;
};

TEST_F(ReportTest, ExampleCaseHasItsSectionsInOrderWithTheWindowsNumbers) {
    const responce r = ExampleCase();
    const QString pdf = dir_.filePath(QStringLiteral("bericht.pdf"));
    ASSERT_EQ(Report({SaveCase(r, QStringLiteral("anna.sed")), QStringLiteral("-o"), pdf}), 0) << err_;
    EXPECT_TRUE(err_.empty()) << err_;
    ASSERT_TRUE(QFileInfo::exists(pdf));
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

    const int pages = PageCount(pdf);
    EXPECT_EQ(pages, 5);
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
    const int answers = PageOf(pdf, QStringLiteral("Antworten Die Antworten des Probanden"));
    const int statistics = PageOf(pdf, QStringLiteral("Mittelwerte und Standardabweichungen Die Antworten"));
    EXPECT_EQ(factors, 1);
    EXPECT_LE(factors, correlations);
    EXPECT_LT(correlations, space);
    EXPECT_EQ(scores, space);
    EXPECT_EQ(profile, space + 1);
    EXPECT_EQ(answers, pages - 1);
    EXPECT_EQ(statistics, pages - 1);
    EXPECT_EQ(PageOf(pdf, QStringLiteral("Hinweise zur Datenqualität Diese Zahlen")), pages);

    Analyse(r);
    const QString factorPages = PageText(pdf, factors, correlations);
    for (int k = 1; k <= Fanal::FactorCount; ++k) {
        EXPECT_TRUE(factorPages.contains(FixedText(Fanal::Eigenvalues[k], 2))) << k;
    }
    const QString scorePages = PageText(pdf, scores, profile - 1);
    for (int c = 1; c <= r.ConceptCount; ++c) {
        const QString row = QStringLiteral("%1. %2 %3 %4 %5")
                                .arg(c)
                                .arg(Q(r.ConceptNames[c]), FixedText(Fanal::FactorScores[c][1], 4),
                                     FixedText(Fanal::FactorScores[c][2], 4), FixedText(Fanal::FactorScores[c][3], 4));
        EXPECT_TRUE(scorePages.contains(row)) << row.toStdString();
    }
    for (int s = 1; s <= r.ScaleCount; ++s) {
        QString loadings = QStringLiteral("%1. %2").arg(s).arg(Q(r.ScaleNames[s]));
        for (int f = 1; f <= Fanal::CommunalityRow; ++f) {
            loadings += QLatin1Char(' ') + FixedText(Fanal::Loadings[f][s], 4);
        }
        EXPECT_TRUE(factorPages.contains(loadings)) << loadings.toStdString();

        QString correlationRow = QStringLiteral("%1. %2").arg(s).arg(Q(r.ScaleNames[s]));
        for (int j = 1; j <= r.ScaleCount; ++j) {
            correlationRow += QLatin1Char(' ') + FixedText(Fanal::RFull[s][j], 2);
        }
        EXPECT_TRUE(PageText(pdf, correlations, space - 1).contains(correlationRow)) << correlationRow.toStdString();

        // The profile's labels: both poles of every scale.
        const auto poles = SplitScale(Q(r.ScaleNames[s]));
        const QString profileText = PageText(pdf, profile, profile);
        EXPECT_TRUE(profileText.contains(poles.first) && profileText.contains(poles.second)) << s;
    }
    const QString answerPages = PageText(pdf, answers, pages - 1);
    for (int c = 1; c <= r.ConceptCount; ++c) {
        QString row = QStringLiteral("%1. %2").arg(c).arg(Q(r.ConceptNames[c]));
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

// One rule for every number: the tables window, `korva analyse` and the report show the example case's
// numbers alike, and a number that rounds to zero has no minus sign (r = -0.0049 between scales 5
// and 6 is "0.00").
TEST_F(ReportTest, WindowCommandLineAndReportShowTheSameNumbers) {
    const QString path = QStringLiteral(KORVA_SOURCE_DIR "/examples/beispiel.sed");
    bool complete = false;
    ASSERT_TRUE(io::ReadCaseFile(path, *CaseData, complete).ok);
    CaseComplete = complete;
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

    std::string cliOut;
    std::string cliErr;
    ASSERT_EQ(cli::Execute({QStringLiteral("analyse"), path}, cliOut, cliErr), 0) << cliErr;
    const QString cli = Q(cliOut).simplified();
    const QString pdf = dir_.filePath(QStringLiteral("beispiel.pdf"));
    ASSERT_EQ(Report({path, QStringLiteral("-o"), pdf}), 0) << err_;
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
                                  .arg(Q(r.ScaleNames[s]), FixedText(Fanal::ScaleStats[s].mean, 2),
                                       FixedText(Fanal::ScaleStats[s].sd, 2));
        EXPECT_TRUE(cli.contains(stats)) << stats.toStdString();
        EXPECT_TRUE(report.contains(QStringLiteral("%1. %2").arg(s).arg(stats))) << stats.toStdString();
    }
    for (int c = 1; c <= r.ConceptCount; ++c) {
        QString scores = Q(r.ConceptNames[c]);
        for (int f = 1; f <= Fanal::ScoredFactors; ++f) {
            scores += QLatin1Char(' ') + FixedText(Fanal::FactorScores[c][f], 4);
        }
        EXPECT_TRUE(cli.contains(scores)) << scores.toStdString();
        EXPECT_TRUE(report.contains(scores)) << scores.toStdString();
    }
    static const QRegularExpression negativeZero(QStringLiteral("-0\\.0+(?![0-9])"));
    EXPECT_FALSE(cli.contains(negativeZero));
    EXPECT_FALSE(report.contains(negativeZero));
    EXPECT_FALSE(correlations.join(QLatin1Char(' ')).contains(negativeZero));
}

// The factor-space chart is drawn as its window shows it on a full-HD screen and then scaled to the
// page, so that its labels keep their size relative to the chart: in the example case KRANKHEIT lies
// clear of the pole labels at the end of factor 1.
TEST_F(ReportTest, FactorSpaceChartHasTheWindowsProportions) {
    const QString pdf = dir_.filePath(QStringLiteral("beispiel.pdf"));
    ASSERT_EQ(Report({QStringLiteral(KORVA_SOURCE_DIR "/examples/beispiel.sed"), QStringLiteral("-o"), pdf}), 0)
        << err_;
    const int page = PageOf(pdf, QStringLiteral("Faktorenraum"));
    const auto word = [&](const QString& text) {
        for (const Word& w : Words(pdf)) {
            if (w.page == page && w.text == text) {
                return w;
            }
        }
        ADD_FAILURE() << text.toStdString() << " not on page " << page;
        return Word{};
    };
    // LUSTIG and TRAURIG head the labels at the two ends of factor 1.
    const Word lustig = word(QStringLiteral("LUSTIG"));
    const Word traurig = word(QStringLiteral("TRAURIG"));
    const FasGeometry::View view = FasGeometry::MakeView(1920, 1080, TfasForm::PanelHeight, 30);
    const double windowDistance =
        FasGeometry::LabelPosition(view, 1, false, 1).x() - FasGeometry::LabelPosition(view, 1, true, 1).x();
    QFont times(QStringLiteral("Times New Roman"));
    times.setPointSize(8);
    QImage screen(1, 1, QImage::Format_RGB32); // 96 dots per inch, as the window's surface
    const double windowWidth = QFontMetricsF(times, &screen).horizontalAdvance(QStringLiteral("LUSTIG"));
    const double pageRatio = (lustig.xMax - lustig.xMin) / (traurig.xMin - lustig.xMin);
    EXPECT_NEAR(pageRatio / (windowWidth / windowDistance), 1.0, 0.1);

    const Word krankheit = word(QStringLiteral("KRANKHEIT"));
    const Word pessimistisch = word(QStringLiteral("PESSIMISTISCH"));
    EXPECT_TRUE(krankheit.yMin >= pessimistisch.yMax || krankheit.xMin >= pessimistisch.xMax);
    word(QStringLiteral("MUTTER"));
}

TEST_F(ReportTest, FortyScalesAndFortyConceptsFitOnThePages) {
    const responce r = LargeCase();
    const QString pdf = dir_.filePath(QStringLiteral("gross.pdf"));
    const int status = Report({SaveCase(r, QStringLiteral("gross.sed")), QStringLiteral("--output"), pdf});
    ASSERT_EQ(status, 0) << err_;
    if (const QString keep = qEnvironmentVariable("KORVA_KEEP_LARGE_REPORT"); !keep.isEmpty()) {
        QFile::remove(keep);
        QFile::copy(pdf, keep);
    }

    // Every text whole: words may wrap onto further lines, but each one is there.
    const QString all = PageText(pdf);
    for (int s = 1; s <= MaxScales; ++s) {
        for (const QString& word : Q(r.ScaleNames[s]).split(QRegularExpression(QStringLiteral("[ -]")))) {
            EXPECT_TRUE(all.contains(word)) << word.toStdString();
        }
        EXPECT_TRUE(all.contains(QStringLiteral("%1. ").arg(s))) << s;
    }
    for (int c = 1; c <= MaxConcepts; ++c) {
        for (const QString& word : Q(r.ConceptNames[c]).split(QLatin1Char(' '))) {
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

// Texts of several kilobytes: wrapped, a table row taller than a page continued on the next page
// under the repeated header, every word kept and every word of the tables inside its page.
TEST_F(ReportTest, LongTextsContinueOnFurtherPages) {
    responce r = ExampleCase();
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
    const QString pdf = dir_.filePath(QStringLiteral("lang.pdf"));
    ASSERT_EQ(Report({SaveCase(r, QStringLiteral("lang.sed")), QStringLiteral("-o"), pdf}), 0) << err_;

    const QString all = PageText(pdf);
    for (const QString& w : name + left + right) {
        ASSERT_TRUE(all.contains(w)) << w.toStdString();
    }
    EXPECT_TRUE(all.contains(QStringLiteral("Eigenwerte und Ladungen (Fortsetzung) Eigenwerte 1. E-Wert")));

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

TEST_F(ReportTest, SingularCaseIsReportedWithoutFactorScores) {
    // Scales 1 and 3 rise and fall together, as do 2 and 4: the matrix cannot be inverted.
    responce r;
    r.Name = "Sigrid Singulär";
    r.ScaleCount = 4;
    r.ConceptCount = 3;
    const int ratings[3][4] = {{0, 50, 0, 50}, {100, 0, 50, 0}, {0, 50, 0, 50}};
    for (int s = 1; s <= 4; ++s) {
        r.ScaleNames[s] = QStringLiteral("LINKS%1-RECHTS%1").arg(s).toStdString();
        for (int c = 1; c <= 3; ++c) {
            r.Ratings[c][s] = static_cast<std::uint8_t>(ratings[c - 1][s - 1]);
        }
    }
    for (int c = 1; c <= 3; ++c) {
        r.ConceptNames[c] = QStringLiteral("BEGRIFF%1").arg(c).toStdString();
    }
    r.CurConcept = 4;
    r.CurScale = 5;
    const QString pdf = dir_.filePath(QStringLiteral("singulaer.pdf"));
    ASSERT_EQ(Report({SaveCase(r, QStringLiteral("singulaer.sed")), QStringLiteral("-o"), pdf}), 2) << err_;
    EXPECT_NE(err_.find("singulär"), std::string::npos) << err_;
    EXPECT_NE(out_.find("singulaer.pdf"), std::string::npos) << out_;
    const QString all = PageText(pdf);
    // The reason once, followed by what is missing.
    const QString reason = Q(Fanal::StatusMessage(Fanal::AnalysisStatus::Singular));
    EXPECT_EQ(all.count(QStringLiteral("nicht ermitteln")), 1) << all.toStdString();
    EXPECT_TRUE(all.contains(reason + QStringLiteral(" Die Grafik des Faktorenraums und die Tabelle der Faktorenwerte "
                                                     "fehlen daher.")))
        << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("Korrelationsmatrix")));
    EXPECT_TRUE(all.contains(QStringLiteral("Profil")));
    EXPECT_FALSE(all.contains(QStringLiteral("Die geschätzten Werte")));
}

TEST_F(ReportTest, NothingIsWrittenForACaseThatCannotBeReported) {
    const QString existing = dir_.filePath(QStringLiteral("alt.pdf"));
    {
        QFile f(existing);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("alt");
    }
    responce interrupted = ExampleCase();
    interrupted.CurConcept = 3;
    interrupted.CurScale = 4;
    const QString incomplete = SaveCase(interrupted, QStringLiteral("halb.sed"), false);
    const QString complete = SaveCase(ExampleCase(), QStringLiteral("ganz.sed"));

    struct Case {
        const char* what;
        QStringList arguments;
        const char* message;
    };
    const Case cases[] = {
        {"incomplete case", {incomplete, QStringLiteral("-o"), existing}, "nicht abgeschlossen"},
        {"missing file", {dir_.filePath(QStringLiteral("fehlt.sed")), QStringLiteral("-o"), existing}, "fehlt.sed"},
        {"no case named", {QStringLiteral("-o"), existing}, "Es fehlt der Fall"},
        {"unknown option", {complete, QStringLiteral("--farbe")}, "farbe"},
        {"folder missing", {complete, QStringLiteral("-o"), dir_.filePath(QStringLiteral("nicht/da.pdf"))}, "da.pdf"},
        {"report over the case", {complete, QStringLiteral("-o"), complete}, "überschreiben"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Report(c.arguments), 1) << c.what;
        EXPECT_NE(err_.find(c.message), std::string::npos) << c.what << ": " << err_;
        EXPECT_TRUE(out_.empty()) << c.what;
    }
    QFile f(existing);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("alt"));
    EXPECT_TRUE(QFile(complete).open(QIODevice::ReadOnly));
    EXPECT_FALSE(QFileInfo(complete).size() == 0);
}

TEST_F(ReportTest, WithoutOutputTheReportGoesBesideTheCase) {
    const QString path = SaveCase(ExampleCase(), QStringLiteral("anna.sed"));
    ASSERT_EQ(Report({path}), 0) << err_;
    EXPECT_TRUE(QFileInfo::exists(dir_.filePath(QStringLiteral("anna.pdf"))));
    EXPECT_NE(out_.find("anna.pdf"), std::string::npos);
}

TEST_F(ReportTest, ProgramWritesTheReportWithoutAnyDisplay) {
    const QString pdf = dir_.filePath(QStringLiteral("ohne-anzeige.pdf"));
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    // As under root, cron or CI: no runtime folder. The program's own one goes again at its end.
    env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    const QString temp = dir_.filePath(QStringLiteral("tmp"));
    ASSERT_TRUE(QDir().mkpath(temp));
    env.insert(QStringLiteral("TMPDIR"), temp);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(KORVA_EXECUTABLE),
            {QStringLiteral("report"), SaveCase(ExampleCase(), QStringLiteral("anna.sed")), QStringLiteral("-o"), pdf});
    ASSERT_TRUE(p.waitForFinished(60000));
    // Success prints nothing on stderr.
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_EQ(p.readAllStandardError().toStdString(), "");
    EXPECT_TRUE(PageText(pdf).contains(QStringLiteral("Anna Beispiel")));
    EXPECT_TRUE(QDir(temp).isEmpty());
}

// The main window's command: refused without results, else the report goes where the save dialog
// says (a name without a suffix gets ".pdf"); a report that cannot be written is reported.
TEST_F(ReportTest, MainWindowWritesTheReportOfTheCaseOnTheScreen) {
    platform::SetScreenSizeOverride(QSize(1024, 768));
    platform::RecordingResponder responder;
    auto window = std::make_unique<TSDAppForm>();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));

    *CaseData = ExampleCase();
    window->ReportAction->trigger();
    ASSERT_EQ(responder.messages.size(), 1);
    EXPECT_EQ(responder.messages[0].text, TSDAppForm::NoResultsText);
    EXPECT_TRUE(responder.files.isEmpty());

    ASSERT_TRUE(Fanal::RunAnalysis(*CaseData));
    ResultsReady = true;
    FasUnit::SatLimit = 0.3; // as the examiner left it in the factor-space chart
    responder.messages.clear();
    responder.paths = {dir_.filePath(QStringLiteral("bericht")), QString(),
                       dir_.filePath(QStringLiteral("fehlt/bericht.pdf"))};
    window->ReportAction->trigger();
    ASSERT_EQ(responder.files.size(), 1);
    EXPECT_TRUE(responder.files[0].save);
    EXPECT_EQ(responder.files[0].filter, QStringLiteral("Alle Dateien(*.*)|*.*"));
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
    const QString text = PageText(dir_.filePath(QStringLiteral("bericht.pdf")));
    EXPECT_TRUE(text.contains(QStringLiteral("Anna Beispiel")));
    EXPECT_TRUE(text.contains(QStringLiteral("Sat-Limit 0.30"))) << text.toStdString();
    FasUnit::SatLimit = 0.5;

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
