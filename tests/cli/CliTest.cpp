/*
 * Runs the command line inside the test process through RunCli and checks exit status, stdout and
 * stderr against an analysis computed directly or against values worked by hand. The input is the
 * example table or a small table written to a temporary folder. Three outcomes recur: status 0
 * with a full result, 2 with a partial result when the matrix is singular, and 1 with a message
 * and an empty stdout. Hints on a solution go to stderr and leave the status alone. The last test
 * starts the built executable to cover what the calls in the same process leave out.
 */
#include "cli/Cli.h"

#include "CaseFixtures.h"
#include "CliRunner.h"
#include "WorkedCase.h"

#include "analysis/Fanal.h"
#include "io/CsvRatings.h"
#include "io/NumberText.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace korva;

namespace {

// KORVA_EXAMPLES_DIR is a string literal set by the build; the compiler joins it to the file name,
// so the path does not depend on the working directory.
QString ExamplePath() {
    return QStringLiteral(KORVA_EXAMPLES_DIR "/beispiel.csv");
}

using test::CliResult;
using test::RunCli;

// Text that does not parse is recorded as a failure and yields an empty object, so the test runs
// on and its later checks fail too. An ASSERT is not possible here, since the function returns a
// value.
QJsonObject ParseJson(const std::string& text) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(text), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    return doc.object();
}

using CliTest = test::CliFixture;

// Scales 1 and 3 and scales 2 and 4 move together: the residual matrix has no pivot in one column.
const QByteArray SingularTable = "Begriff,A-B,C-D,E-F,G-H\nX,0,50,0,50\nY,100,0,50,0\nZ,0,50,0,50\n";
// Every scale is constant: no correlation, no factor.
const QByteArray FlatTable = "Begriff;A-B;C-D;E-F\nX;20;50;70\nY;20;50;70\nZ;20;50;70\n";

} // namespace

// Decides between window and command line from the arguments alone; the files named here need not
// exist.
TEST_F(CliTest, WhichArgumentsMeanTheCommandLine) {
    struct Case {
        std::vector<const char*> args;
        bool commandLine;
    };
    // A window opens for no argument or for a single case file, whose suffix may be in capitals. A
    // second argument, as in fall.sed --json, already makes it a command line, and so does a
    // single file of another kind.
    const std::vector<Case> cases = {
        {{}, false},
        {{"fall.sed"}, false},
        {{"/home/x/ALT.SED"}, false},
        {{"analyse", "x.csv"}, true},
        {{"analyse"}, true},
        {{"--help"}, true},
        {{"-h"}, true},
        {{"--version"}, true},
        {{"report"}, true}, // unknown commands are answered by the command line, not by a window
        {{"fall.sed", "--json"}, true},
        {{"tabelle.csv"}, true},
    };
    for (const auto& c : cases) {
        // Builds the arguments as main receives them: the program's name first and a null pointer
        // last. The casts are needed because argv is not const.
        std::vector<char*> argv{const_cast<char*>("korva")};
        for (const char* a : c.args) {
            argv.push_back(const_cast<char*>(a));
        }
        argv.push_back(nullptr);
        // The closing null pointer does not count: for analyse x.csv the vector has four entries
        // and argc is 3.
        EXPECT_EQ(cli::IsCommandLine(static_cast<int>(argv.size() - 1), argv.data()), c.commandLine)
            << (c.args.empty() ? "(none)" : c.args.front());
    }
}

TEST_F(CliTest, HelpAndVersion) {
    const CliResult help = RunCli({QStringLiteral("--help")});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("analyse DATEI [--json]"), std::string::npos);
    EXPECT_TRUE(help.err.empty());

    // Help after a command is answered without the file that the command otherwise demands.
    const CliResult analyseHelp = RunCli({QStringLiteral("analyse"), QStringLiteral("--help")});
    EXPECT_EQ(analyseHelp.status, 0);
    EXPECT_NE(analyseHelp.out.find("Exit-Status"), std::string::npos);

    const CliResult version = RunCli({QStringLiteral("--version")});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, std::string("korva ") + KORVA_VERSION + "\n");
}

// Compares the JSON with the result of the engine number by number. Equality is exact on purpose:
// a number printed with too few digits would read back as a neighbouring double and fail.
TEST_F(CliTest, JsonHoldsEveryResultWithoutLoss) {
    const CliResult r = RunCli({QStringLiteral("analyse"), ExamplePath(), QStringLiteral("--json")});
    ASSERT_EQ(r.status, 0) << r.err;
    const QJsonObject json = ParseJson(r.out);
    // Listed in the order of the output. QJsonObject returns its keys sorted, so the set is
    // compared with a sorted copy and the order is looked up in the raw text.
    const QStringList keys = {"scales",           "concepts", "means",         "sds",          "correlations",
                              "eigenvalues",      "loadings", "communalities", "success",      "factorScores",
                              "conceptDistances", "clusters", "warnings",      "varianceShare"};
    QStringList expectedKeys = keys;
    expectedKeys.sort();
    EXPECT_EQ(json.keys(), expectedKeys);
    // The keys come in the documented order.
    qsizetype previous = -1;
    // Each key, quotes included, must first occur behind the one before it. Starting from -1 lets
    // the first key stand at any position.
    for (const QString& key : keys) {
        const qsizetype at = QString::fromStdString(r.out).indexOf(QLatin1Char('"') + key + QLatin1Char('"'));
        EXPECT_GT(at, previous) << key.toStdString();
        previous = at;
    }

    // The same analysis in this process: every number must read back to the same double.
    auto record = std::make_unique<responce>();
    // The reader returns an error or nothing; false therefore means that the table was read.
    ASSERT_FALSE(io::ReadRatingsCsv(ExamplePath(), *record));
    const Fanal::AnalysisResult result = Fanal::Analyse(*record);
    ASSERT_TRUE(result.Successful());
    const int m = record->ScaleCount;
    const int n = record->ConceptCount;
    ASSERT_EQ(m, 13);
    ASSERT_EQ(n, 13);
    EXPECT_EQ(json["scales"].toArray()[0].toString(), QStringLiteral("SCHÖN-HÄSSLICH"));
    EXPECT_EQ(json["concepts"].toArray()[12].toString(), QStringLiteral("ZUKUNFT"));
    EXPECT_TRUE(json["success"].toBool());
    // The engine's arrays count from 1 and the JSON arrays from 0, hence the - 1 on the JSON side
    // throughout these loops.
    for (int s = 1; s <= m; ++s) {
        EXPECT_EQ(json["means"].toArray()[s - 1].toDouble(), result.ScaleStats[s].mean);
        EXPECT_EQ(json["sds"].toArray()[s - 1].toDouble(), result.ScaleStats[s].sd);
        // Row 6 of the loadings holds the communalities, behind the five factors. The JSON gives
        // them a key of their own, so its loadings have five rows.
        EXPECT_EQ(json["communalities"].toArray()[s - 1].toDouble(), result.Loadings[6][s]);
        for (int j = 1; j <= m; ++j) {
            EXPECT_EQ(json["correlations"].toArray()[s - 1].toArray()[j - 1].toDouble(), result.RFull[s][j]);
        }
        for (int f = 1; f <= 5; ++f) {
            EXPECT_EQ(json["loadings"].toArray()[f - 1].toArray()[s - 1].toDouble(), result.Loadings[f][s]);
        }
    }
    ASSERT_EQ(json["eigenvalues"].toArray().size(), 5);
    for (int f = 1; f <= 5; ++f) {
        EXPECT_EQ(json["eigenvalues"].toArray()[f - 1].toDouble(), result.Eigenvalues[f]);
    }
    ASSERT_EQ(json["factorScores"].toArray().size(), n);
    for (int c = 1; c <= n; ++c) {
        // Five factors are extracted, but scores are given for the first three.
        ASSERT_EQ(json["factorScores"].toArray()[c - 1].toArray().size(), 3);
        for (int f = 1; f <= 3; ++f) {
            EXPECT_EQ(json["factorScores"].toArray()[c - 1].toArray()[f - 1].toDouble(), result.FactorScores[c][f]);
        }
    }
    // The example's solution has h² above 1 on two scales and a fifth eigenvalue above the fourth: two
    // hints, on stderr as in the JSON; the exit status stays 0.
    ASSERT_EQ(json["warnings"].toArray().size(), 2);
    EXPECT_EQ(json["warnings"].toArray()[0].toObject()["code"].toString(), "heywood");
    EXPECT_EQ(json["warnings"].toArray()[1].toObject()["code"].toString(), "eigenvaluesRising");
    EXPECT_EQ(QString::fromStdString(r.err).count(": Hinweis ("), 2) << r.err;
}

// The keys after the engine's results, on the worked case (distances and tree worked by hand in
// tests/analysis) and on a sound case of eight concepts and six scales.
TEST_F(CliTest, DistancesTreeHintsAndVarianceSharesFollowTheResults) {
    // The table is built from the shared worked ratings, so the distances expected below belong to
    // the same numbers as the case worked by hand.
    QByteArray worked = "Begriff,A-B,C-D,E-F\n";
    for (int c = 1; c <= 4; ++c) {
        worked += "B" + QByteArray::number(c);
        for (int v : test::WorkedRatings[static_cast<std::size_t>(c - 1)]) {
            worked += "," + QByteArray::number(v);
        }
        worked += "\n";
    }
    const QString workedPath = WriteFile("worked.csv", worked);
    const CliResult r = RunCli({QStringLiteral("analyse"), workedPath, QStringLiteral("--json")});
    ASSERT_EQ(r.status, 0) << r.err;
    const QJsonObject json = ParseJson(r.out);

    // Squared distances between the concepts, symmetric with zeros on the diagonal. They are whole
    // numbers, so the root of each can be compared exactly.
    const double squares[4][4] = {
        {0, 3625, 5600, 12925}, {3625, 0, 2425, 6500}, {5600, 2425, 0, 1725}, {12925, 6500, 1725, 0}};
    const QJsonArray d = json["conceptDistances"].toArray();
    ASSERT_EQ(d.size(), 4);
    for (int a = 0; a < 4; ++a) {
        ASSERT_EQ(d[a].toArray().size(), 4);
        for (int b = 0; b < 4; ++b) {
            EXPECT_EQ(d[a].toArray()[b].toDouble(), std::sqrt(squares[a][b])) << a << " " << b;
        }
    }
    const QJsonArray clusters = json["clusters"].toArray();
    ASSERT_EQ(clusters.size(), 3);
    // Numbers 1 to 4 are the concepts; each join gets the next number. Joining 3 and 4 makes 5,
    // joining 1 and 2 makes 6, and the last join takes 5 and 6.
    const int joined[3][2] = {{3, 4}, {1, 2}, {5, 6}};
    for (int k = 0; k < 3; ++k) {
        const QJsonObject join = clusters[k].toObject();
        EXPECT_EQ(join.keys(), QStringList({"a", "b", "height"}));
        EXPECT_EQ(join["a"].toInt(), joined[k][0]);
        EXPECT_EQ(join["b"].toInt(), joined[k][1]);
    }
    // The height of a join of two concepts is their distance. Concepts 2 and 3 are closer (2425)
    // than 1 and 2 (3625), but 3 already belongs to cluster 5, whose mean distance to 2 is about
    // 64.9, more than the 60.2 between 1 and 2.
    EXPECT_EQ(clusters[0].toObject()["height"].toDouble(), std::sqrt(1725.0));
    EXPECT_EQ(clusters[1].toObject()["height"].toDouble(), std::sqrt(3625.0));
    // Average linkage: the mean of the four distances between {1, 2} and {3, 4}, about 79.6. A
    // tolerance is needed because the order of adding may change the last digits.
    EXPECT_NEAR(clusters[2].toObject()["height"].toDouble(),
                (std::sqrt(5600.0) + std::sqrt(12925.0) + std::sqrt(2425.0) + std::sqrt(6500.0)) / 4, 1e-12);

    // Four concepts and three scales, h² above 1 on the first two scales, eigenvalues rising at 4 and 5:
    // every hint, in the order of their codes, on stderr as in the JSON.
    const QJsonArray warnings = json["warnings"].toArray();
    QStringList codes;
    std::string expectedErr;
    // The expected stderr is put together from the JSON itself, so code and message must agree in
    // both places, line by line and in the same order.
    for (const QJsonValue& w : warnings) {
        EXPECT_EQ(w.toObject().keys(), QStringList({"code", "message"}));
        codes << w.toObject()["code"].toString();
        expectedErr += "korva: " + workedPath.toStdString() + ": Hinweis (" + codes.back().toStdString() +
                       "): " + w.toObject()["message"].toString().toStdString() + "\n";
    }
    EXPECT_EQ(codes, QStringList({"fewConcepts", "fewScales", "heywood", "eigenvaluesRising"}));
    EXPECT_TRUE(warnings[2].toObject()["message"].toString().contains("Skala 1 „A-B“ (1.0664) und Skala 2 „C-D“"));
    EXPECT_EQ(r.err, expectedErr);

    const QJsonArray eigenvalues = json["eigenvalues"].toArray();
    const QJsonArray shares = json["varianceShare"].toArray();
    ASSERT_EQ(shares.size(), 5);
    // Each of the three scales contributes a variance of 1 to the correlation matrix, so the total
    // is 3 and an eigenvalue divided by 3 is its share.
    for (int f = 0; f < 5; ++f) {
        EXPECT_EQ(shares[f].toDouble(), eigenvalues[f].toDouble() / 3);
    }

    // A sound solution has no hints: nothing on stderr, an empty list.
    const QString sound = WriteFile("gesund.csv", "Begriff,A-B,C-D,E-F,G-H,I-J,K-L\n"
                                                  "B1,48,35,48,34,40,60\nB2,54,74,62,66,57,72\n"
                                                  "B3,56,44,23,35,23,35\nB4,56,69,48,55,51,48\n"
                                                  "B5,67,31,39,43,55,30\nB6,48,36,55,39,63,38\n"
                                                  "B7,70,72,92,56,82,86\nB8,45,52,52,64,57,51\n");
    // Eight concepts on six scales, enough that neither the hint on few concepts nor the one on
    // few scales appears.
    const CliResult soundRun = RunCli({QStringLiteral("analyse"), sound, QStringLiteral("--json")});
    ASSERT_EQ(soundRun.status, 0) << soundRun.err;
    EXPECT_EQ(soundRun.err, "");
    EXPECT_TRUE(ParseJson(soundRun.out)["warnings"].toArray().isEmpty());
    // The parsed object cannot tell an empty list from a missing key, because toArray gives an
    // empty array for both. The raw text can.
    EXPECT_NE(soundRun.out.find("\"warnings\": []"), std::string::npos);
}

// A German locale writes 0,50 where the tables must have 0.50. The test sets it, runs the command
// and compares with lines formatted by io::FormatFixed.
TEST_F(CliTest, TablesUseFixedDecimalsWithAPointInAnyLocale) {
    // Two settings are needed: setlocale governs the C library's formatting, QLocale::setDefault
    // that of Qt.
    std::setlocale(LC_ALL, "de_DE.UTF-8");
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const CliResult r = RunCli({QStringLiteral("analyse"), ExamplePath()});
    // Both settings hold for the whole process. They are put back before the first ASSERT, since a
    // failing one leaves the test at once and the tests after it would run in German.
    std::setlocale(LC_ALL, "C");
    QLocale::setDefault(QLocale::c());
    ASSERT_EQ(r.status, 0) << r.err;

    auto record = std::make_unique<responce>();
    ASSERT_FALSE(io::ReadRatingsCsv(ExamplePath(), *record));
    const Fanal::AnalysisResult result = Fanal::Analyse(*record);
    ASSERT_TRUE(result.Successful());

    // The eigenvalue row, the first loadings row and the first correlation row as the window shows them.
    std::string eigen = io::FormatFixed(result.Eigenvalues[1], 2);
    for (int f = 2; f <= 5; ++f) {
        eigen += " " + io::FormatFixed(result.Eigenvalues[f], 2);
    }
    std::string firstScale = "SCHÖN-HÄSSLICH";
    std::string loadings;
    // Columns 1 to 5 are the factors, column 6 is h²; loadings have four decimals, eigenvalues
    // two.
    for (int f = 1; f <= 6; ++f) {
        loadings += " " + io::FormatFixed(result.Loadings[f][1], 4);
    }
    std::vector<std::string> lines;
    std::size_t start = 0;
    // Splits the output at line breaks; end is the position of the break and the next line starts
    // one behind it. Text after the last break would be left out.
    for (std::size_t end; (end = r.out.find('\n', start)) != std::string::npos; start = end + 1) {
        lines.push_back(r.out.substr(start, end - start));
    }
    // Removes the padding of the columns, so that the checks do not depend on their widths: blanks
    // at the start go and a run of blanks becomes one. A run at the end of a line leaves one
    // blank, so a padded end would not match.
    auto collapse = [](const std::string& line) {
        std::string out;
        for (char ch : line) {
            if (ch != ' ' || (!out.empty() && out.back() != ' ')) {
                out += ch;
            }
        }
        return out;
    };
    // The whole line must match, not a part of it: an additional column or another number of
    // decimals fails.
    auto hasLine = [&](const std::string& wanted) {
        for (const auto& line : lines) {
            if (collapse(line) == wanted) {
                return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(hasLine("Eigenwerte 1. E-Wert 2. E-Wert 3. E-Wert 4. E-Wert 5. E-Wert"));
    EXPECT_TRUE(hasLine(eigen)) << eigen;
    EXPECT_TRUE(hasLine("Skalen 1. Faktor 2. Faktor 3. Faktor 4. Faktor 5. Faktor h^2"));
    EXPECT_TRUE(hasLine(firstScale + loadings)) << loadings;
    // In the correlation table the scale's name has its number in front, unlike in the tables of
    // loadings and means.
    std::string correlations = "1. " + firstScale;
    for (int j = 1; j <= 13; ++j) {
        correlations += " " + io::FormatFixed(result.RFull[1][j], 2);
    }
    EXPECT_TRUE(hasLine(correlations)) << correlations;
    EXPECT_TRUE(hasLine("MUTTER " + io::FormatFixed(result.FactorScores[1][1], 4) + " " +
                        io::FormatFixed(result.FactorScores[1][2], 4) + " " +
                        io::FormatFixed(result.FactorScores[1][3], 4)));
    EXPECT_TRUE(hasLine(firstScale + " " + io::FormatFixed(result.ScaleStats[1].mean, 2) + " " +
                        io::FormatFixed(result.ScaleStats[1].sd, 2)));
    // Neither the example's names nor the tables' headings hold a comma, so a single one would be
    // a decimal comma.
    EXPECT_EQ(r.out.find(','), std::string::npos); // no decimal comma anywhere
}

// One table of outcomes: status, whether stdout is empty, and a piece of the message.
TEST_F(CliTest, ExitStatusAndOutputForEachOutcome) {
    // In this table the scales 1 and 3 run 0, 100, 0 and 0, 50, 0: perfectly correlated, which
    // makes the matrix singular. The analysis still has results to print.
    const QString singular = WriteFile("singulaer.csv", SingularTable);
    const QString flat = WriteFile("flach.csv", FlatTable);
    const QString twoScales = WriteFile("zwei.csv", "Begriff,A-B,C-D\nX,1,2\nY,3,5\nZ,9,1\n");
    const QString oneConcept = WriteFile("einer.csv", "Begriff,A-B,C-D,E-F\nX,1,2,3\n");
    const QString broken = WriteFile("kaputt.csv", "Begriff,A-B,C-D,E-F\nX,1,2,3\nY,1,200,3\n");
    // Named but not written, so the command meets a path that does not exist.
    const QString missing = dir_.filePath(QStringLiteral("fehlt.csv"));

    struct Case {
        const char* name;
        QStringList args;
        int status;
        bool stdoutEmpty;
        std::string errContains;
    };
    // Status 2 still prints to stdout, status 1 does not. The second entry puts --json before the
    // file: the order of option and file must not matter.
    const std::vector<Case> cases = {
        {"singular, json", {"analyse", singular, "--json"}, 2, false, "singulär"},
        {"singular, tables", {"analyse", "--json", singular}, 2, false, "singulär"},
        {"singular, text", {"analyse", singular}, 2, false, "singulär"},
        {"no factor at all", {"analyse", flat, "--json"}, 1, true, "flach.csv: Die Faktorenanalyse ist abgebrochen"},
        {"two scales", {"analyse", twoScales}, 1, true, "zwei.csv: Der Fall hat zu wenige Skalen"},
        {"one concept", {"analyse", oneConcept}, 1, true, "einer.csv: Der Fall hat zu wenige Begriffe"},
        {"value out of range",
         {"analyse", broken},
         1,
         true,
         "kaputt.csv, Zeile 3: Der Wert 200 für Skala 2 (Spalte 3) liegt nicht zwischen 0 und 100."},
        {"missing file", {"analyse", missing}, 1, true, "fehlt.csv“ gibt es nicht."},
        {"no file", {"analyse"}, 1, true, "Es fehlt die Datei"},
        {"two files", {"analyse", singular, flat}, 1, true, "Nur eine Datei"},
        {"unknown option", {"analyse", singular, "--xml"}, 1, true, "unbekannte Option „xml“"},
        {"unknown command", {"analysieren", singular}, 1, true, "Unbekannter Befehl „analysieren“"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CliResult r = RunCli(c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out.empty(), c.stdoutEmpty) << r.out;
        EXPECT_NE(r.err.find(c.errContains), std::string::npos) << r.err;
    }

    const CliResult json = RunCli({QStringLiteral("analyse"), singular, QStringLiteral("--json")});
    const QJsonObject object = ParseJson(json.out);
    // The default of true makes a missing key fail here, as it would otherwise read as false.
    EXPECT_FALSE(object["success"].toBool(true));
    // The key must be present with the value null; a missing key is undefined, for which isNull is
    // false.
    EXPECT_TRUE(object["factorScores"].isNull());
    // The eigenvalues are known before the step that fails, so all five are still reported.
    EXPECT_EQ(object["eigenvalues"].toArray().size(), 5);
    const CliResult text = RunCli({QStringLiteral("analyse"), singular});
    EXPECT_NE(text.out.find("Nicht ermittelt"), std::string::npos);
}

// Repeats one run for each exit status with the real executable, which has to work on a machine
// without a graphical session.
TEST_F(CliTest, TheProgramRunsWithoutAnyDisplay) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Without these variables the program finds no display server and no platform chosen in
    // advance by the test environment.
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    // Starts a new process for each call and returns its results in the form that RunCli gives, so
    // the checks read alike.
    auto run = [&](const QStringList& args) {
        QProcess process;
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(KORVA_EXECUTABLE), args);
        EXPECT_TRUE(process.waitForFinished(30000));
        CliResult r;
        // After a crash the exit code has no meaning; -1 matches none of the expected statuses.
        r.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        r.out = process.readAllStandardOutput().toStdString();
        r.err = process.readAllStandardError().toStdString();
        return r;
    };

    const CliResult ok = run({QStringLiteral("analyse"), ExamplePath(), QStringLiteral("--json")});
    EXPECT_EQ(ok.status, 0) << ok.err;
    EXPECT_TRUE(ParseJson(ok.out)["success"].toBool());

    const CliResult singular =
        run({QStringLiteral("analyse"), WriteFile("s.csv", SingularTable), QStringLiteral("--json")});
    EXPECT_EQ(singular.status, 2);
    EXPECT_TRUE(ParseJson(singular.out)["factorScores"].isNull());
    EXPECT_NE(singular.err.find("singulär"), std::string::npos);

    const CliResult flat = run({QStringLiteral("analyse"), WriteFile("f.csv", FlatTable)});
    EXPECT_EQ(flat.status, 1);
    EXPECT_TRUE(flat.out.empty());
    EXPECT_FALSE(flat.err.empty());

    const CliResult version = run({QStringLiteral("--version")});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, std::string("korva ") + KORVA_VERSION + "\n");
}
