// The commands on a database: korva store copy (both ways, twice, conflicts), and a database URI where a
// command takes a folder (export --long, compare, mean, invite), with the refusals of bad URIs.
#include "cli/Cli.h"

#include "CaseFixtures.h"
#include "CliRunner.h"
#include "TestDatabase.h"

#include "analysis/Fanal.h"
#include "io/CaseFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace korva;

namespace {

using test::CliResult;
using test::RunCli;

const QStringList Scales = {"SCHÖN-HÄSSLICH", "AKTIV-PASSIV", "LAUT-LEISE"};
const QStringList Concepts = {"MUTTER", "VATER", "ICH"};

// Builds a case whose answers and times can be worked out by hand. The answer to concept c on
// scale s is base + 10 c + s, both counted from 1, so base 20 gives 53 for concept 3 on scale 3.
responce CaseOf(int base, const char* name, int answered = 9) {
    responce r = test::BuildCase(
        Scales, Concepts, [base](int c, int s) { return base + 10 * c + s; }, answered);
    r.Name = name;
    r.TestDate = "03.04.2025";
    for (int c = 1; c <= 3; ++c) {
        for (int s = 1; s <= 3; ++s) {
            // Only answered items get a time, so an interrupted case has none for its open items.
            // With base 20, concept 3 on scale 3 gets 700 + 20 + 9 = 729 ms.
            if (io::ItemAnswered(r, c, s)) {
                r.ResponseTimes[c][s] = 700 + base + c * s;
            }
        }
    }
    return r;
}

// A file that cannot be opened reads as empty bytes, so comparing it with a file that has content
// fails the test.
QByteArray Read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Gives each test a folder of four cases and a database of its own. Nothing is copied between them
// here: a test that needs cases in the database first runs store copy, and one that skips this
// finds the database empty.
class StoreCliTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::EnsureCoreApplication("store_cli_test"); }
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        Fanal::CreateState();
        // The comma and the quotation marks in the name make the CSV export quote this field, so
        // the comparison of folder and database covers that as well.
        responce corrected = CaseOf(20, "Bert, \"der Zweite\"");
        // A correction holds concept, scale, the earlier value and the new one. With base 20 the
        // item was 20 + 30 + 3 = 53, so the rating must be set to 99 to agree with the correction;
        // its response time is emptied too.
        corrected.Corrections = {{3, 3, 53, 99, "2026-12-16T10:15:42+01:00"}};
        corrected.Ratings[3][3] = 99;
        corrected.ResponseTimes[3][3].reset();
        test::WriteCase(QDir(Folder()), "2025-04-03_1015_K7F3.sed", CaseOf(0, "Anna"));
        test::WriteCase(QDir(Folder()), "b.sed", corrected);
        // Four answers are all three of the first concept and the first of the second, which
        // leaves five items open.
        test::WriteCase(QDir(Folder()), "c-unterbrochen.sed", CaseOf(40, "Carla", 4));
        QFile::copy(QStringLiteral(KORVA_SOURCE_DIR "/examples/beispiel.sed"), Folder() + "/beispiel.sed");
    }
    QString Folder() const { return dir_.filePath("studie"); }
    QString Uri() const { return database_.Uri(); }

    QTemporaryDir dir_{};
    // The initializer uses dir_, so this member must stay declared after it: members are
    // initialized in the order of their declaration.
    bool made_ = QDir().mkpath(dir_.filePath("studie"));
    test::TestDatabase database_;
};

TEST_F(StoreCliTest, CopiesAStudyIntoTheDatabaseAndBackUnchanged) {
    const CliResult in = RunCli({"store", "copy", Folder(), Uri()});
    ASSERT_EQ(in.status, 0) << in.err;
    EXPECT_EQ(in.out, "Kopiert: 4, schon vorhanden: 0, abweichend (nicht kopiert): 0, nicht lesbar: 0, "
                      "nicht gespeichert: 0\n");
    EXPECT_EQ(in.err, "") << "no progress line where stderr is no terminal";
    // Copying again must change nothing and still succeed: cases that are already there with the
    // same content are counted, not reported as conflicts.
    const CliResult again = RunCli({"store", "copy", Folder(), Uri()});
    ASSERT_EQ(again.status, 0) << again.err;
    // The first 31 characters end with the comma after the second number, so only the copied and
    // the already present cases are compared here.
    EXPECT_EQ(again.out.substr(0, 31), "Kopiert: 0, schon vorhanden: 4,");

    const QString back = dir_.filePath("zurueck");
    const CliResult out = RunCli({"store", "copy", Uri(), back});
    ASSERT_EQ(out.status, 0) << out.err;
    // These three were written by Korva's own writer, so they must come back byte for byte,
    // including the correction, the missing response time and the open items.
    for (const char* name : {"2025-04-03_1015_K7F3.sed", "b.sed", "c-unterbrochen.sed"}) {
        EXPECT_EQ(Read(back + "/" + name), Read(Folder() + "/" + name)) << name;
    }
    // The example was written by hand, its keys in another order than Korva writes them.
    EXPECT_EQ(QJsonDocument::fromJson(Read(back + "/beispiel.sed")),
              QJsonDocument::fromJson(Read(Folder() + "/beispiel.sed")));
    // Equal JSON is not all that counts: the copy that went through the database must also give
    // the same analysis output as the original.
    const CliResult analysed = RunCli({"analyse", back + "/beispiel.sed", "--json"});
    ASSERT_EQ(analysed.status, 0) << analysed.err;
    EXPECT_EQ(analysed.out, RunCli({"analyse", Folder() + "/beispiel.sed", "--json"}).out);

    // A case of the same name with other answers is named and left as it is on both sides.
    test::WriteCase(QDir(back), "b.sed", CaseOf(30, "Bert"));
    // The changed b.sed now differs from the one in the database. That one conflict is enough for
    // status 1, although the other three cases are already there unchanged.
    const CliResult conflict = RunCli({"store", "copy", back, Uri()});
    EXPECT_EQ(conflict.status, 1);
    EXPECT_NE(conflict.out.find("abweichend (nicht kopiert): 1"), std::string::npos) << conflict.out;
    EXPECT_NE(conflict.err.find("„b.sed“ gibt es in postgresql://"), std::string::npos) << conflict.err;
    // Copying into a new folder shows what the database holds after the conflict: b.sed must still
    // be the first version, not the one with base 30.
    const CliResult fresh = RunCli({"store", "copy", Uri(), dir_.filePath("nochmal")});
    ASSERT_EQ(fresh.status, 0) << fresh.err;
    EXPECT_EQ(Read(dir_.filePath("nochmal/b.sed")), Read(Folder() + "/b.sed"));
}

TEST_F(StoreCliTest, StudyCommandsReadTheDatabaseAsTheyReadAFolder) {
    ASSERT_EQ(RunCli({"store", "copy", Folder(), Uri()}).status, 0);
    // All four cases are still in both stores, the interrupted one included: the long export takes
    // incomplete cases, unlike compare and mean below.
    const CliResult fromFolder = RunCli({"export", "--long", Folder()});
    const CliResult fromDatabase = RunCli({"export", "--long", Uri()});
    ASSERT_EQ(fromDatabase.status, 0) << fromDatabase.err;
    EXPECT_EQ(fromDatabase.out, fromFolder.out);
    // A database and a single file may be mixed in one call, and the output goes to a local file
    // even though a source is a database.
    const CliResult toFile = RunCli({"export", "--long", Uri(), Folder() + "/b.sed", "-o", dir_.filePath("lang.csv")});
    ASSERT_EQ(toFile.status, 0) << toFile.err;
    EXPECT_TRUE(Read(dir_.filePath("lang.csv")).startsWith("file,name,"));

    // Compare and mean take complete cases: the interrupted one is refused in both stores alike.
    QFile::remove(Folder() + "/c-unterbrochen.sed");
    QFile::remove(Folder() + "/beispiel.sed");
    // This copy goes from folder to folder without a database, and the target folder does not
    // exist beforehand.
    const QString complete = dir_.filePath("vollstaendig");
    ASSERT_EQ(RunCli({"store", "copy", Folder(), complete}).status, 0);
    // A second database is needed because the first still holds the interrupted case, which the
    // last check of this test relies on.
    test::TestDatabase two;
    ASSERT_EQ(RunCli({"store", "copy", complete, two.Uri()}).status, 0);
    const CliResult compared = RunCli({"compare", two.Uri(), "--json"});
    ASSERT_EQ(compared.status, 0) << compared.err;
    std::string expected = RunCli({"compare", complete, "--json"}).out;
    // The folder's cases are named with their folder, the database's by their names alone.
    for (std::size_t at; (at = expected.find(complete.toStdString() + "/")) != std::string::npos;) {
        // Removes the folder and the slash after it, so "<folder>/b.sed" becomes "b.sed". Each
        // pass takes out one occurrence, and the loop ends when none is left. The length is
        // counted in UTF-16 units but erased in bytes, which agree for an ASCII path.
        expected.erase(at, complete.size() + 1);
    }
    EXPECT_EQ(compared.out, expected);
    const CliResult mean = RunCli({"mean", two.Uri(), "-o", "-"});
    ASSERT_EQ(mean.status, 0) << mean.err;
    EXPECT_EQ(mean.out, RunCli({"mean", complete, "-o", "-"}).out);
    EXPECT_EQ(RunCli({"compare", Uri()}).status, 1) << "an interrupted case is no case to compare";
}

TEST_F(StoreCliTest, ShowsProgressOnATerminalOnly) {
    // script(1) gives the program a terminal as its stdout and stderr.
    QProcess onTerminal;
    // With -e, script returns the exit status of the command, without which the check of the exit
    // code would say nothing about korva. The paths stand in single quotes because -c hands the
    // line to a shell, and /dev/null takes the recording.
    onTerminal.start(
        QStringLiteral("script"),
        {"-qec", QStringLiteral("'%1' store copy '%2' '%3'").arg(QStringLiteral(KORVA_EXECUTABLE), Folder(), Uri()),
         "/dev/null"});
    ASSERT_TRUE(onTerminal.waitForFinished(60000));
    // The terminal joins both streams of the program, so the progress line and the summary arrive
    // together on the standard output of script.
    const QString shown = QString::fromUtf8(onTerminal.readAllStandardOutput());
    EXPECT_EQ(onTerminal.exitCode(), 0) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("korva store copy: 4 von 4 Fällen"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("Kopiert: 4, schon vorhanden: 0"))) << shown.toStdString();

    // QProcess connects the streams to pipes, so the same command must stay silent on stderr. The
    // cases are already in the database by now, but they still have to be gone through.
    QProcess piped;
    piped.start(QStringLiteral(KORVA_EXECUTABLE), {"store", "copy", Folder(), Uri()});
    ASSERT_TRUE(piped.waitForFinished(60000));
    EXPECT_EQ(piped.readAllStandardError(), QByteArray());
}

TEST_F(StoreCliTest, InvitesIntoTheDatabase) {
    const CliResult invited = RunCli({"invite", Uri(), "--count", "3", "--name", "Anna"});
    ASSERT_EQ(invited.status, 0) << invited.err;
    // Each invitation is one line of output, so three line breaks stand for three invitations.
    EXPECT_EQ(std::count(invited.out.begin(), invited.out.end(), '\n'), 3);
    // Nothing was copied in this test, so the rows counted can only come from invite. Each must
    // carry both the name and a token hash.
    EXPECT_EQ(
        database_.Sql("SELECT count(*) FROM korva.cases WHERE token_sha256 IS NOT NULL AND name = 'Anna'").Number(0, 0),
        3);
}

TEST_F(StoreCliTest, RefusesBadDatabasesClearly) {
    struct Case {
        QStringList arguments;
        const char* message;
    };
    const QString secret = QStringLiteral("Geheim42");
    // The first five give a password in the URI, before the host or as a parameter, and must be
    // pointed to ~/.pgpass. The next three name a socket folder that does not exist, so connecting
    // fails without any network. The rest are refusals with a database that can be reached; it
    // holds no case, because no entry copies one into it.
    const Case cases[] = {
        {{"store", "copy", Folder(), "postgresql://anna:" + secret + "@db.example/studie"}, "~/.pgpass"},
        {{"export", "--long", "postgresql://db.example/studie?password=" + secret}, "~/.pgpass"},
        {{"invite", "postgresql://anna:" + secret + "@db.example/studie"}, "~/.pgpass"},
        {{"serve", "postgresql://anna:" + secret + "@db.example/studie"}, "~/.pgpass"},
        {{"compare", "postgresql://anna:" + secret + "@db.example/studie", Folder()}, "~/.pgpass"},
        {{"serve", "postgresql://anna@/studie?host=/nirgends", "--listen", "127.0.0.1:0"}, "nicht erreichbar"},
        {{"mean", "postgresql://anna@/studie?host=/nirgends", "-o", "-"}, "nicht erreichbar"},
        {{"export", "--long", "postgresql://anna@/studie?host=/nirgends"}, "nicht erreichbar"},
        {{"export", "--long", Uri()}, "liegt kein Fall"},
        {{"store", "copy", Uri(), Uri()}, "dieselbe Ablage"},
        {{"store", "copy", dir_.filePath("fehlt"), Uri()}, "gibt es nicht"},
        {{"store", "kopiere", Folder(), Uri()}, "Unbekannter Befehl"},
    };
    for (const Case& c : cases) {
        const CliResult r = RunCli(c.arguments);
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        // Whatever the refusal says, the password from the URI must appear in neither stream,
        // since both may end up in logs.
        EXPECT_EQ(r.err.find(secret.toStdString()), std::string::npos);
        EXPECT_EQ(r.out.find(secret.toStdString()), std::string::npos);
    }
}

// The database store is a module beside the program or in the installation's library folder; a program
// that has it in neither place says so and goes on working without a database.
TEST(StoreModule, IsFoundBesideTheProgramOrInTheLibraryFolderAndMissedClearly) {
    struct Layout {
        const char* moduleFolder; // relative to the program's folder; null: no module
        const char* message;
    };
    // "nicht erreichbar" is the proof that the module was found: the program can only report an
    // unreachable server once the database store is loaded. Without the module the message is
    // about the missing part instead.
    const Layout layouts[] = {
        {".", "nicht erreichbar"},
        {KORVA_MODULE_DIR, "nicht erreichbar"},
        {nullptr, "Dieses Korva kann keine Datenbank verwenden: Der Programmteil „korva-database“ fehlt oder lässt "
                  "sich nicht laden"},
    };
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.moduleFolder != nullptr ? layout.moduleFolder : "(none)");
        QTemporaryDir dir;
        // The program is copied into an empty bin folder, so that a module lying beside the built
        // program cannot be found by chance and only the layout decides.
        const QDir bin(dir.filePath("bin"));
        ASSERT_TRUE(QDir().mkpath(bin.path()) && QDir().mkpath(dir.filePath("studie")));
        ASSERT_TRUE(QFile::copy(QStringLiteral(KORVA_EXECUTABLE), bin.filePath("korva")));
        if (layout.moduleFolder != nullptr) {
            const QDir modules(bin.filePath(QString::fromUtf8(layout.moduleFolder)));
            ASSERT_TRUE(QDir().mkpath(modules.path()));
            const QString module = QStringLiteral(KORVA_DATABASE_MODULE);
            // The module keeps its file name, and only its folder varies between the layouts.
            ASSERT_TRUE(QFile::copy(module, modules.filePath(QFileInfo(module).fileName())));
        }
        QProcess korva;
        korva.start(bin.filePath("korva"), {"store", "copy", dir.filePath("studie"),
                                            "postgresql://anna@/studie?host=/nirgends&connect_timeout=2"});
        ASSERT_TRUE(korva.waitForFinished(60000));
        const QString err = QString::fromUtf8(korva.readAllStandardError());
        EXPECT_EQ(korva.exitCode(), 1);
        EXPECT_TRUE(err.contains(QString::fromUtf8(layout.message))) << err.toStdString();
    }
}

} // namespace
