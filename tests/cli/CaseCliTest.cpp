// The command line with case files: analyse takes a complete case and refuses an interrupted one;
// export writes the ratings as a table whose analysis equals that of the case.
#include "cli/Cli.h"

#include "CaseFixtures.h"
#include "CliRunner.h"

#include "analysis/CaseRecord.h"
#include "io/CaseFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

using namespace korva;

namespace {

using test::CliResult;
using test::RunCli;

// Texts that a table must quote: separators of every kind, quotes, a line break, umlauts, blanks.
responce TrickyCase(int answered) {
    // Five scales by five concepts make 25 ratings: TrickyCase(25) is a complete case,
    // TrickyCase(7) one that stopped after seven answers.
    const QStringList scales = {"SCHÖN-HÄSSLICH", "LAUT, \"SCHRILL\"-LEISE", "RUHIG;STILL-UNRUHIG", " WEICH\t-HART ",
                                "KALT-WARM\nHEISS"};
    // The fourth concept consists of two blanks and still exports;
    // UnusableCasesAreRefusedWithAMessage shows that a concept with an empty text does not.
    const QStringList concepts = {"MUTTER", "VATER, \"DER\"", "ICH SELBST;", "  ", "GELD\r\nWERT"};
    // One row per concept, one column per scale. The ends of the range, 0 and 100, both occur, so
    // a rating of 0 has to survive the table as a number and not as a gap.
    const int answers[5][5] = {
        {10, 20, 30, 40, 55}, {40, 35, 80, 20, 10}, {70, 60, 50, 90, 100}, {90, 95, 60, 0, 45}, {5, 50, 65, 75, 30}};
    // Concepts and scales are counted from 1 and the array from 0, hence the two subtractions:
    // concept 4 on scale 4 reads answers[3][3], which is 0.
    responce r = test::BuildCase(
        scales, concepts, [&](int c, int s) { return answers[c - 1][s - 1]; }, answered);
    r.Name = "Erika";
    r.TestDate = "01.02.2025";
    return r;
}

using CaseCliTest = test::CliFixture;

// Runs the same case by two routes, directly and through its exported table, and compares what
// analyse prints. The JSON pass compares numbers in full, the pass without an option compares the
// tables.
TEST_F(CaseCliTest, AnalysisOfTheExportEqualsAnalysisOfTheCase) {
    const QString fall = WriteCase("fall.sed", TrickyCase(25));
    // The empty string stands for a run without a format option. It must not reach the argument
    // list, because an empty argument is not the same as none.
    for (const char* format : {"--json", ""}) {
        SCOPED_TRACE(format);
        QStringList extra;
        if (*format != '\0') {
            extra << QString::fromLatin1(format);
        }
        const CliResult ofCase = RunCli(QStringList{"analyse", fall} + extra);
        ASSERT_EQ(ofCase.status, 0) << ofCase.err;

        const CliResult exported = RunCli({"export", fall, "-o", Path("fall.csv")});
        ASSERT_EQ(exported.status, 0) << exported.err;
        // With -o the table goes to the file alone, so stdout has to stay empty.
        EXPECT_TRUE(exported.out.empty());
        const CliResult ofTable = RunCli(QStringList{"analyse", Path("fall.csv")} + extra);
        ASSERT_EQ(ofTable.status, 0) << ofTable.err;
        // The file name must not appear in the output, or the two runs could not be equal.
        EXPECT_EQ(ofTable.out, ofCase.out); // texts and every number the same
        // The same hints on the solution (five concepts are few), nothing else.
        EXPECT_EQ(QString::fromStdString(ofTable.err).replace(Path("fall.csv"), "FILE"),
                  QString::fromStdString(ofCase.err).replace(fall, "FILE"));
        // Each hint is one line with this prefix, so as many prefixes as line breaks means that
        // stderr holds nothing but hints. The comparison above would not notice an additional
        // message that both runs give.
        EXPECT_EQ(QString::fromStdString(ofCase.err).count("korva: " + fall + ": Hinweis ("),
                  QString::fromStdString(ofCase.err).count('\n'));
    }
    // Without -o the table goes to stdout.
    const CliResult toStdout = RunCli({"export", fall});
    // The file compared here is the one the last pass of the loop left behind, so this part has to
    // follow the loop.
    EXPECT_EQ(toStdout.status, 0);
    EXPECT_EQ(QByteArray::fromStdString(toStdout.out), Read(Path("fall.csv")));
    // A quote inside a text is doubled and the whole text is quoted; SCHÖN-HÄSSLICH is quoted too,
    // though it holds no separator. Starting right at Begriff also means that no byte order mark
    // comes first.
    EXPECT_TRUE(toStdout.out.starts_with("Begriff,\"SCHÖN-HÄSSLICH\",\"LAUT, \"\"SCHRILL\"\"-LEISE\""));
}

// Texts that a spreadsheet would take for formulas are written as text: a leading apostrophe, which
// `korva import` (and every reader of tables) takes away again; numbers stay numbers.
TEST_F(CaseCliTest, TextsThatLookLikeFormulasAreWrittenAsText) {
    // The scale -TRAURIG begins with the hyphen that parts the two poles, so its left pole is
    // empty; the long table at the end of the test relies on that.
    const QStringList scales = {"=HYPERLINK(\"http://x.example\";\"klick\")-ENDE", "-TRAURIG", "+1-2", "A-B"};
    // Two concepts already begin with an apostrophe. The one followed by = gets a second, so that
    // taking one away restores it; 'NUR APOSTROPH looks like no formula and stays as it is, in
    // both directions.
    const QStringList concepts = {"@SUMME(A1)", "\tTAB", "'=SCHON GESCHÜTZT", "MUTTER", "'NUR APOSTROPH"};
    // The remainder keeps each rating within 0 to 100. For concept 1 the sums are 48, 81, 136 and
    // 213, which give the 48,81,35,11 expected in the row of @SUMME(A1).
    responce r = test::BuildCase(
        scales, concepts, [](int c, int s) { return (c * 37 + s * s * 11) % 101; }, 20);
    r.Name = "=cmd|' /C calc'!A0";
    r.TestDate = "01.02.2025";
    const QString fall = WriteCase("fall.sed", r);

    const CliResult exported = RunCli({"export", fall, "-o", Path("fall.csv")});
    ASSERT_EQ(exported.status, 0) << exported.err;
    const QByteArray csv = Read(Path("fall.csv"));
    for (const char* cell :
         {"\"'=HYPERLINK(\"\"http://x.example\"\";\"\"klick\"\")-ENDE\"", "\"'-TRAURIG\"", "\"'+1-2\"", "\"A-B\"",
          "\"'@SUMME(A1)\",48,81,35,11", "\"'\tTAB\"", "\"''=SCHON GESCHÜTZT\"", "\"MUTTER\"", "\"'NUR APOSTROPH\""}) {
        EXPECT_TRUE(csv.contains(cell)) << cell << "\n" << csv.toStdString();
    }
    // Read back, every text is the case's own again.
    const CliResult imported = RunCli({"import", Path("fall.csv"), "-o", Path("wieder.sed")});
    ASSERT_EQ(imported.status, 0) << imported.err;
    responce back;
    // ReadCaseFile returns an error or nothing, so false means that the case was read.
    ASSERT_FALSE(io::ReadCaseFile(Path("wieder.sed"), back));
    for (int s = 1; s <= 4; ++s) {
        EXPECT_EQ(back.ScaleNames[s], r.ScaleNames[s]);
    }
    for (int c = 1; c <= 5; ++c) {
        EXPECT_EQ(back.ConceptNames[c], r.ConceptNames[c]);
    }

    const CliResult rows = RunCli({"export", "--long", fall});
    ASSERT_EQ(rows.status, 0) << rows.err;
    EXPECT_NE(rows.out.find("\nfall.sed,'=cmd|' /C calc'!A0,,01.02.2025,1,'@SUMME(A1),1,\"'=HYPERLINK("),
              std::string::npos)
        << rows.out;
    // Scale 2 of concept 1 in the long table: its text with the apostrophe, an empty left pole,
    // TRAURIG as the right one and the rating 81.
    EXPECT_NE(rows.out.find(",2,'-TRAURIG,,TRAURIG,81,,\n"), std::string::npos) << rows.out;
}

TEST_F(CaseCliTest, UnusableCasesAreRefusedWithAMessage) {
    const QString interrupted = WriteCase("halb.sed", TrickyCase(7));
    const QString json = WriteCase("fall.json", TrickyCase(25)); // recognised by its contents
    const QString broken = Path("kaputt.sed");
    {
        // The inner block closes the file, which writes out its buffer, before any command reads
        // it. The first 100 bytes of a valid case leave JSON that breaks off.
        QFile f(broken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(io::CaseToJson(TrickyCase(25)).left(100));
    }
    responce unnamed = TrickyCase(25);
    unnamed.ConceptNames[2].clear();
    const QString noText = WriteCase("ohne.sed", unnamed);
    const QString good = WriteCase("gut.sed", TrickyCase(25));

    struct Case {
        const char* name;
        QStringList args;
        int status;
        std::string errContains;
    };
    const Case cases[] = {
        {"analyse interrupted", {"analyse", interrupted}, 1, "halb.sed: Der Fall ist nicht abgeschlossen (7 von 25"},
        {"export interrupted", {"export", interrupted, "-o", Path("x.csv")}, 1, "nicht abgeschlossen"},
        {"analyse broken", {"analyse", broken}, 1, "„kaputt.sed“ ist keine gültige Falldatei"},
        {"export broken", {"export", broken}, 1, "„kaputt.sed“ ist keine gültige Falldatei"},
        {"analyse case named .json", {"analyse", json}, 0, ""},
        {"export a concept without text", {"export", noText}, 1, "Der Begriff 2 hat keinen Text"},
        {"export into a missing folder", {"export", good, "-o", Path("fehlt/x.csv")}, 1, "fehlt/x.csv"},
        {"export without a file", {"export"}, 1, "Es fehlt die Falldatei"},
        {"export with an unknown option", {"export", good, "--xml"}, 1, "unbekannte Option „xml“"},
        {"export with -o but no name", {"export", good, "-o"}, 1, "nach „-o“ fehlt der Wert. Aufruf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CliResult r = RunCli(c.args);
        EXPECT_EQ(r.status, c.status) << r.err;
        // A refusal prints nothing to stdout, a success prints something. An entry with an empty
        // errContains passes the next check with any stderr, as an empty string is found
        // everywhere.
        EXPECT_EQ(r.out.empty(), c.status != 0);
        EXPECT_NE(r.err.find(c.errContains), std::string::npos) << r.err;
    }
    // The interrupted case named this file as its output; the refusal must come before the file is
    // created.
    EXPECT_FALSE(QFile::exists(Path("x.csv")));
}

// What the windows warn of when they open a case, the command line says on stderr; the status stays.
TEST_F(CaseCliTest, WarningsOfTheWindowsGoToStderr) {
    responce r = TrickyCase(25);
    // One character above the limit of 40. The test date below has 16 characters where 10 are
    // allowed.
    r.Name = std::string(41, 'N');
    r.TestDate = "01.02.2025 10:00";
    // The file name holds a real escape character. Messages must show it as the four characters
    // \x1b, so that a file name cannot send control sequences to the terminal.
    const QString fall = WriteCase("lang\x1b.sed", r);
    const std::string warnings = "korva: " + Path("lang\\x1b.sed").toStdString() +
                                 ": Name ist länger als 40 Zeichen.\n"
                                 "korva: " +
                                 Path("lang\\x1b.sed").toStdString() + ": Testdatum ist länger als 10 Zeichen.\n";
    for (const char* command : {"analyse", "export"}) {
        SCOPED_TRACE(command);
        const CliResult result = RunCli({command, fall});
        EXPECT_EQ(result.status, 0);
        EXPECT_FALSE(result.out.empty());
        // The analysis adds its hints on the solution after them.
        EXPECT_EQ(result.err.substr(0, warnings.size()), warnings);
        // Together with the comparison of the beginning this pins export to exactly these two
        // warnings, while analyse must add something.
        EXPECT_EQ(result.err.size() > warnings.size(), std::string(command) == "analyse");
    }
}

// Starts the built executable instead of calling RunCli, so that the program's own start is tested
// as well: it must not need a display to export.
TEST_F(CaseCliTest, TheProgramExportsWithoutAnyDisplay) {
    const QString fall = WriteCase("fall.sed", TrickyCase(25));
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(KORVA_EXECUTABLE), {"export", fall, "-o", Path("fall.csv")});
    // The exit code means something only once the process has ended, so a timeout stops the test
    // here.
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    const CliResult help = RunCli({"--help"});
    EXPECT_NE(help.out.find("export FALL.sed [-o DATEI]"), std::string::npos);
    EXPECT_EQ(RunCli({"analyse", Path("fall.csv"), "--json"}).out, RunCli({"analyse", fall, "--json"}).out);
}

} // namespace
