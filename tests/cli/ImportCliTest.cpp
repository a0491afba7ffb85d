// korva import: a ratings table becomes a complete case whose analysis is the table's; a table that
// korva analyse refuses writes nothing.
#include "cli/Cli.h"

#include "CaseFixtures.h"
#include "CliRunner.h"

#include "analysis/Fanal.h"
#include "io/CaseFile.h"

#include <QDate>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

using namespace korva;

namespace {

using test::CliResult;
using test::RunCli;

// A German spreadsheet's CSV: semicolons, Windows-1252, CRLF.
const QByteArray SpreadsheetCsv = "Begriff;SCH\xD6N-H\xC4SSLICH;GRO\xDF-KLEIN;LAUT-LEISE;KALT-WARM\r\n"
                                  "MUTTER;10;20;30;40\r\n"
                                  "VATER;40;35;80;20\r\n"
                                  "\xC4RGER;70;60;50;90\r\n"
                                  "GELD (\x80);90;95;60;0\r\n"
                                  "ICH;5;50;65;75\r\n";

// Gives each test a temporary folder of its own, removed with everything in it when the test ends.
// Tables go in through WriteFile, and Read fetches the bytes for comparison.
class ImportCliTest : public ::testing::Test {
protected:
    // Runs once before the first test of the suite, as a process can have only one application
    // object.
    static void SetUpTestSuite() { test::EnsureCoreApplication("import_cli_test"); }
    void SetUp() override {
        // A failed ASSERT in SetUp keeps the test's body from running, so no test works with a
        // folder that could not be created.
        ASSERT_TRUE(dir_.isValid());
        Fanal::CreateState();
    }
    QString Path(const QString& name) const { return dir_.filePath(name); }
    // Returns the path for direct use as an argument. The file is closed on return, so the bytes
    // are on disk before a command opens it.
    QString WriteFile(const QString& name, const QByteArray& bytes) const {
        QFile f(Path(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    }
    // A file that cannot be opened reads as empty, which equals none of the contents expected in
    // these tests.
    static QByteArray Read(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir dir_;
};

// Takes a table through import and checks the case in two ways: read back field by field, and
// analysed next to the table it came from.
TEST_F(ImportCliTest, TheImportedCaseAnalysesAsTheTable) {
    // The blank and the umlaut in the file name matter, because the name of the participant is
    // taken from it when --name is not given.
    const QString table = WriteFile(QStringLiteral("Frau Ärger.csv"), SpreadsheetCsv);
    const QString fall = Path(QStringLiteral("fall.sed"));
    const CliResult imported = RunCli({"import", table, "-o", fall});
    ASSERT_EQ(imported.status, 0) << imported.err;
    EXPECT_EQ(imported.out, "Fall geschrieben: " + fall.toStdString() + "\n");
    EXPECT_EQ(imported.err, "");

    responce record;
    QStringList warnings;
    const std::optional<io::ReadError> failed = io::ReadCaseFile(fall, record, &warnings);
    // An engaged optional is an error. Its message is printed only in that case, since the
    // streamed part is evaluated on failure alone.
    ASSERT_FALSE(failed) << failed->message.toStdString();
    EXPECT_TRUE(IsComplete(record));
    EXPECT_TRUE(warnings.isEmpty());
    EXPECT_EQ(record.Name, "Frau Ärger"); // the file name without its suffix
    EXPECT_EQ(record.BirthDate, "");
    // Without --test-date the case gets today's date, while a birth date that was not given stays
    // empty.
    EXPECT_EQ(QString::fromStdString(record.TestDate), QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
    // The table holds ß as the byte DF and the euro sign as 80, as in Windows-1252; the case must
    // hold both as UTF-8, like the literals here.
    EXPECT_EQ(record.ScaleNames[2], "GROß-KLEIN");
    EXPECT_EQ(record.ConceptNames[4], "GELD (€)");

    for (const char* format : {"--json", ""}) {
        SCOPED_TRACE(format);
        // An empty format means no option at all, so the list stays empty.
        const QStringList extra = *format != '\0' ? QStringList{QString::fromLatin1(format)} : QStringList{};
        const CliResult ofTable = RunCli(QStringList{"analyse", table} + extra);
        ASSERT_EQ(ofTable.status, 0) << ofTable.err;
        const CliResult ofCase = RunCli(QStringList{"analyse", fall} + extra);
        EXPECT_EQ(ofCase.status, 0);
        // The order of scales and concepts and each rating must have survived, or the printed
        // results would differ.
        EXPECT_EQ(ofCase.out, ofTable.out);
        // The same hints on the solution, and nothing else.
        EXPECT_EQ(QString::fromStdString(ofCase.err).replace(fall, "FILE"),
                  QString::fromStdString(ofTable.err).replace(table, "FILE"));
    }

    // The participant's data as given; with -o - the case alone goes to stdout.
    const CliResult given = RunCli(
        {"import", table, "-o", "-", "--name", "Anna B.", "--birth-date", "01.02.1990", "--test-date", "03.04.2025"});
    ASSERT_EQ(given.status, 0) << given.err;
    // The whole of stdout must parse as a case, so the line \"Fall geschrieben\" may not appear
    // when the case itself goes there.
    ASSERT_FALSE(io::ParseCaseJson(QByteArray::fromStdString(given.out), "-", record));
    EXPECT_EQ(record.Name, "Anna B.");
    EXPECT_EQ(record.BirthDate, "01.02.1990");
    EXPECT_EQ(record.TestDate, "03.04.2025");
}

// After each refusal the output file, the table and the folder must be as they were before.
TEST_F(ImportCliTest, RefusedTablesWriteNothing) {
    const QString good = WriteFile(QStringLiteral("gut.csv"), SpreadsheetCsv);
    const QString fall = Path(QStringLiteral("fall.sed"));
    // Each of the three tables breaks one rule: a rating of 101, two scales where three are
    // needed, a single concept.
    const QString bad = WriteFile(QStringLiteral("wert.csv"), "B;A-B;C-D;E-F\r\nX;1;2;3\r\nY;4;101;6\r\n");
    const QString narrow = WriteFile(QStringLiteral("schmal.csv"), "B;A-B;C-D\r\nX;1;2\r\nY;4;10\r\n");
    const QString single = WriteFile(QStringLiteral("einzeln.csv"), "B;A-B;C-D;E-F\r\nX;1;2;3\r\n");
    struct Case {
        const char* name;
        QStringList args;
        std::string err; // empty: the same message as korva analyse of the table
    };
    const Case cases[] = {
        {"a value above 100", {"import", bad, "-o", fall}, ""},
        {"too few scales for the analysis", {"import", narrow, "-o", fall}, ""},
        {"too few concepts for the analysis", {"import", single, "-o", fall}, ""},
        {"no -o",
         {"import", good},
         "korva import: Es fehlt der Name der Falldatei (-o FALL.sed). Aufruf: korva import"},
        {"a case file",
         {"import", fall, "-o", Path(QStringLiteral("neu.sed"))},
         "ist eine Falldatei, keine Bewertungstabelle"},
        {"an unknown option", {"import", good, "-o", fall, "--xml"}, "korva import: unbekannte Option „xml“."},
        {"the table itself as output", {"import", good, "-o", good}, "Der Fall lässt sich nicht schreiben"},
    };
    const QByteArray existing = "{\"was vorher da war\": 1}";
    // Written before the loop because it serves twice: as an existing file that a refused import
    // must not overwrite, and as the input of the entry that offers a case file as a table.
    WriteFile(QStringLiteral("fall.sed"), existing);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CliResult r = RunCli(c.args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        if (c.err.empty()) {
            // The second argument is the table. Both commands must refuse it in the same words, so
            // the message has to name the table and not the command.
            const CliResult analysed = RunCli({"analyse", c.args[1]});
            EXPECT_EQ(analysed.status, 1);
            EXPECT_EQ(r.err, analysed.err);
        } else {
            EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
        }
        EXPECT_EQ(Read(fall), existing);
        // One entry names the table as its own output; accepting it would replace the ratings with
        // the case.
        EXPECT_EQ(Read(good), SpreadsheetCsv);
        EXPECT_FALSE(QFile::exists(Path(QStringLiteral("neu.sed"))));
    }
}

// What the new-case form would not let the examiner enter is taken, with the warning the windows give
// when they open the case; korva analyse of the case gives it too.
TEST_F(ImportCliTest, WhatTheFormWouldNotTakeIsTakenWithAWarning) {
    // A table of 31 scales, one more than the form takes, and three concepts.
    const QByteArray wide = test::RatingsTable(31, 3);
    const QString table = WriteFile(QStringLiteral("breit.csv"), wide);
    const QString fall = Path(QStringLiteral("fall.sed"));
    const CliResult r = RunCli(
        {"import", table, "-o", fall, "--name", QString(41, QLatin1Char('N')), "--test-date", "03.04.2025 10:00"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The warnings concern the case that was written, so they name the case file and not the
    // table.
    const std::string prefix = "korva: " + fall.toStdString() + ": ";
    const std::string warnings =
        prefix + "Name ist länger als 40 Zeichen.\n" + prefix + "Testdatum ist länger als 10 Zeichen.\n" + prefix +
        "Der Fall hat 31 Skalen; im Formular „SD - Neuer Fall“ lassen sich höchstens 30 eintragen.\n";
    // Compares the whole of stderr: import gives the warnings on the case but no hints on a
    // solution.
    EXPECT_EQ(r.err, warnings);

    const CliResult analysed = RunCli({"analyse", fall});
    // What counts is that the case is not refused; with 31 scales on three concepts a partial
    // result, status 2, is accepted as well.
    EXPECT_NE(analysed.status, 1);
    // Only the beginning is compared, as the analysis may add messages of its own after the
    // warnings.
    EXPECT_TRUE(analysed.err.starts_with(warnings)) << analysed.err;
}

} // namespace
