// The commands of many cases: export --long, compare and mean, with folders, refusals and what they
// write; the mean case is analysed like any case.
#include "cli/Cli.h"

#include "CaseFixtures.h"
#include "CliRunner.h"

#include "analysis/Fanal.h"
#include "io/CaseFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace korva;

namespace {

using test::CliResult;
using test::RunCli;

const QStringList Scales = {"SCHÖN-HÄSSLICH", "AKTIV-PASSIV", "LAUT-LEISE"};
const QStringList Concepts = {"MUTTER", "VATER", "ICH"};
// The permissions of owner, group and others (not those Qt reports for the user running the test).
const QFileDevice::Permissions AllPermissions =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup |
    QFileDevice::WriteGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::WriteOther |
    QFileDevice::ExeOther;

// Concept c on scale s: base + 10 c + s, so that every case differs from the next by `base`.
responce CaseOf(int base, const char* name, int answered = 9) {
    // The answered items are counted concept by concept: 4 means all scales of concept 1 and scale
    // 1 of concept 2, and 9 is the complete case of three by three.
    responce r = test::BuildCase(
        Scales, Concepts, [base](int c, int s) { return base + 10 * c + s; }, answered);
    r.Name = name;
    r.TestDate = "03.04.2025";
    return r;
}

// Gives each test an empty folder "studie" inside a temporary directory. Tests write their cases
// into it or beside it, so a command can be given single files, the folder, or both.
class StudyCliTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::EnsureCoreApplication("study_cli_test"); }
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        ASSERT_TRUE(QDir(dir_.path()).mkdir("studie"));
        Fanal::CreateState();
    }
    QString Path(const QString& name) const { return dir_.filePath(name); }
    // The name may contain the subfolder, as in "studie/a.sed". The returned path can be passed on
    // to a command as it is.
    QString Write(const QString& name, const responce& record) {
        return test::WriteCase(QDir(dir_.path()), name, record);
    }
    static QByteArray Read(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir dir_;
};

TEST_F(StudyCliTest, LongExportTakesFilesAndFoldersInTheOrderGiven) {
    const QString single = Write("einzeln.sed", CaseOf(40, "Einzeln"));
    responce bert = CaseOf(20, "Bert");
    bert.Corrections = {{3, 3, 99, 53, "2026-12-16T10:15:42+01:00"}}; // read from the file
    // b.sed is written before a.sed on purpose: the rows below must come in the order of the file
    // names, not in the order of writing.
    Write("studie/b.sed", bert);
    Write("studie/a.sed", CaseOf(0, "Anna", 4));
    const CliResult written = RunCli({"export", "--long", single, Path("studie"), "-o", Path("lang.csv")});
    ASSERT_EQ(written.status, 0) << written.err;
    EXPECT_TRUE(written.out.empty());

    const QList<QByteArray> lines = Read(Path("lang.csv")).split('\n');
    // That makes 24 pieces: the header is 0, einzeln.sed takes 1 to 9, a.sed 10 to 13, b.sed 14 to
    // 22, and 23 is empty. The interrupted case has rows for its four answers only.
    ASSERT_EQ(lines.size(), 1 + 9 + 4 + 9 + 1); // header, the rows, the empty rest after the last line break
    EXPECT_EQ(lines[0], "file,name,birthDate,testDate,conceptNo,concept,scaleNo,scale,leftPole,rightPole,value,"
                        "responseTimeMs,corrected");
    // The value is 40 + 10 + 1 = 51. Birth date, response time and correction were never set, so
    // their fields stay empty while the commas remain.
    EXPECT_EQ(lines[1], "einzeln.sed,Einzeln,,03.04.2025,1,MUTTER,1,SCHÖN-HÄSSLICH,SCHÖN,HÄSSLICH,51,,");
    EXPECT_EQ(lines[10], "a.sed,Anna,,03.04.2025,1,MUTTER,1,SCHÖN-HÄSSLICH,SCHÖN,HÄSSLICH,11,,");
    EXPECT_EQ(lines[13], "a.sed,Anna,,03.04.2025,2,VATER,1,SCHÖN-HÄSSLICH,SCHÖN,HÄSSLICH,21,,");
    // The value column shows the rating now in force, 20 + 30 + 3 = 53. The last column shows what
    // stood there before the correction, 99.
    EXPECT_EQ(lines[22], "b.sed,Bert,,03.04.2025,3,ICH,3,LAUT-LEISE,LAUT,LEISE,53,,99");

    // Leaving out -o and giving "-" both mean standard output, and the bytes must be the same as
    // in the file.
    for (const QStringList& toStdout : {QStringList{}, QStringList{"-o", "-"}}) {
        const CliResult r = RunCli(QStringList{"export", "--long", single, Path("studie")} + toStdout);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(QByteArray::fromStdString(r.out), Read(Path("lang.csv")));
    }
}

TEST_F(StudyCliTest, LongExportWritesNothingWhenACaseCannotBeRead) {
    const QString good = Write("gut.sed", CaseOf(0, "Gut"));
    QFile broken(Path("studie/kaputt.sed"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    // An empty object is valid JSON but no case, so the refusal has to come from checking the
    // content and not from the JSON parser.
    broken.write("{}");
    broken.close();
    ASSERT_TRUE(QDir(dir_.path()).mkdir("leer"));
    // The target already exists with known content. If the command opened it for writing before
    // all cases were read, "alt" would be lost.
    QFile old(Path("alt.csv"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("alt");
    old.close();

    const CliResult r =
        RunCli({"export", "--long", good, Path("studie"), Path("fehlt.sed"), Path("leer"), "-o", Path("alt.csv")});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.out.empty());
    // All three bad inputs must be named in the same run, so that a user with a large study can
    // mend them together, followed by the note that nothing was written.
    for (const char* named : {"„kaputt.sed“ ist keine gültige Falldatei", "„fehlt.sed“ gibt es nicht",
                              "leer“ liegt keine Falldatei", "Nichts geschrieben"}) {
        EXPECT_NE(r.err.find(named), std::string::npos) << named << '\n' << r.err;
    }
    EXPECT_EQ(Read(Path("alt.csv")), "alt");

    // Writing the CSV over its own input would destroy the case. The file must still begin with
    // the brace of its JSON afterwards.
    const CliResult onCase = RunCli({"export", "--long", good, "-o", good});
    EXPECT_EQ(onCase.status, 1);
    EXPECT_NE(onCase.err.find("dieselbe Datei wie die Eingabe"), std::string::npos) << onCase.err;
    EXPECT_TRUE(Read(good).startsWith("{"));
}

TEST_F(StudyCliTest, CompareGivesTheDistancesOfAPrePostPair) {
    const QString pre = Write("vor.sed", CaseOf(0, "Anna"));
    responce after = CaseOf(0, "Anna");
    // The distance of a concept is the root of its summed squared differences: VATER √(9 + 16) =
    // 5, ICH √144 = 12, MUTTER 0. Over all concepts it is √(25 + 144) = 13.
    after.Ratings[2][1] += 3; // VATER moves by 3-4-5, ICH by 12
    after.Ratings[2][2] += 4;
    after.Ratings[3][3] += 12;
    const QString post = Write("nach.sed", after);

    const CliResult json = RunCli({"compare", pre, post, "--json"});
    ASSERT_EQ(json.status, 0) << json.err;
    EXPECT_TRUE(json.err.empty());
    const QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(json.out)).object();
    EXPECT_EQ(o.keys().size(), 7);
    EXPECT_EQ(o["cases"].toArray(), (QJsonArray{pre, post}));
    EXPECT_EQ(o["names"].toArray(), (QJsonArray{"Anna", "Anna"}));
    EXPECT_EQ(o["concepts"].toArray(), (QJsonArray{"MUTTER", "VATER", "ICH"}));
    // The JSON arrays count from 0 while the ratings count from 1, so this is VATER on the first
    // scale: (21 + 24) / 2 = 22.5. The mean here is not rounded, unlike in a mean case.
    EXPECT_EQ(o["mean"].toArray().at(1).toArray().at(0).toDouble(), 22.5);
    const QJsonObject pair = o["distances"].toArray().at(0).toObject();
    EXPECT_EQ(pair["perConcept"].toArray(), (QJsonArray{0, 5, 12}));
    EXPECT_EQ(pair["total"].toDouble(), 13);

    const CliResult text = RunCli({"compare", pre, post});
    ASSERT_EQ(text.status, 0) << text.err;
    const std::size_t list = text.out.find("Abstände D zwischen Fall 1 und Fall 2, der größte zuerst");
    ASSERT_NE(list, std::string::npos) << text.out;
    // Collects where each label and its number are found after the heading. If these positions
    // rise, the lines stand in the expected order and each number follows its label.
    std::vector<std::size_t> at;
    for (const char* line :
         {"\nICH ", "12.00\n", "\nVATER ", "5.00\n", "\nMUTTER ", "0.00\n", "\nAlle Begriffe ", "13.00\n"}) {
        at.push_back(text.out.find(line, list));
    }
    EXPECT_TRUE(std::is_sorted(at.begin(), at.end())) << text.out.substr(list); // largest first
    // A text that is not found gives npos, the largest value, which would still count as sorted at
    // the end of the list. With the last one found and the list sorted, none can be missing.
    EXPECT_NE(at.back(), std::string::npos);

    // More than two cases: one row per pair, in columns under their headings.
    const CliResult three = RunCli({"compare", pre, post, Write("wieder.sed", CaseOf(0, "Anna"))});
    ASSERT_EQ(three.status, 0) << three.err;
    // If the heading is missing, substr throws for npos and the test fails here.
    const std::string table = three.out.substr(three.out.find("Abstände D je Paar von Fällen"));
    // The third case has the content of the first but is a file of its own, so it counts as a
    // case. Its distance to the first is 0, and its row with the second repeats that of 1 and 2.
    EXPECT_NE(table.find("Fälle  Alle Begriffe   MUTTER    VATER      ICH\n"
                         "1 – 2          13.00     0.00     5.00    12.00\n"
                         "1 – 3           0.00     0.00     0.00     0.00\n"
                         "2 – 3          13.00     0.00     5.00    12.00\n"),
              std::string::npos)
        << table;
}

TEST_F(StudyCliTest, CompareAndMeanRefuseCasesThatDoNotGoTogether) {
    const QString a = Write("a.sed", CaseOf(0, "A"));
    const QString b = Write("b.sed", CaseOf(10, "B"));
    const QString half = Write("halb.sed", CaseOf(0, "Halb", 5));
    responce renamed = CaseOf(0, "Anders");
    // The same poles in reverse order would turn the meaning of every rating around, so the scale
    // must be refused although both names contain the same words.
    renamed.ScaleNames[3] = "LEISE-LAUT";
    const QString other = Write("anders.sed", renamed);

    struct Case {
        QStringList args;
        const char* message;
    };
    // The numbers in the messages follow the order of the arguments, so the case that does not fit
    // is "Fall 3" in the third entry.
    const Case cases[] = {
        {{a}, "mindestens zwei Fälle nötig"},
        {{a, half}, "Fall 2 („halb.sed“) ist nicht abgeschlossen (5 von 9 Antworten"},
        {{a, b, other}, "Skala 3 heißt in Fall 1 („a.sed“) „LAUT-LEISE“, in Fall 3 („anders.sed“) aber „LEISE-LAUT“"},
        {{a, Path("fehlt.sed")}, "„fehlt.sed“ gibt es nicht"},
        {{}, "Es fehlen die Fälle"},
    };
    for (const char* command : {"compare", "mean"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(command) + ' ' + c.args.join(' ').toStdString());
            // mean is refused without a target, which would hide the message under test, so it
            // gets one; compare takes none. The string_view makes this a comparison of the text
            // and not of pointers.
            const QStringList target =
                std::string_view(command) == "mean" ? QStringList{"-o", Path("m.sed")} : QStringList();
            const CliResult r = RunCli(QStringList{command} + c.args + target);
            EXPECT_EQ(r.status, 1);
            EXPECT_TRUE(r.out.empty());
            EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        }
    }
    // Checked once after all runs: no refused mean may leave a file behind, not even an empty one.
    EXPECT_FALSE(QFile::exists(Path("m.sed")));
}

#ifdef Q_OS_UNIX
// The answers of participants leave Korva only in files that their owner alone may read, whatever the
// umask; a file that is replaced keeps the mode its owner gave it.
TEST_F(StudyCliTest, WhatHoldsTheAnswersIsWrittenForItsOwnerAlone) {
    const QString a = Write("studie/a.sed", CaseOf(0, "A"));
    Write("studie/b.sed", CaseOf(25, "B"));
    const struct {
        QStringList arguments;
        const char* output;
    } cases[] = {
        {{"export", a, "-o", Path("a.csv")}, "a.csv"},
        {{"export", "--long", Path("studie"), "-o", Path("lang.csv")}, "lang.csv"},
        {{"mean", Path("studie"), "-o", Path("mittel.sed")}, "mittel.sed"},
    };
    // With a umask of 0 the system takes away no permission, so the mode of a new file is exactly
    // what the program asked for. The mask belongs to the whole process and is therefore kept, to
    // be put back at the end.
    const mode_t umask = ::umask(0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.output);
        const CliResult r = RunCli(c.arguments);
        ASSERT_EQ(r.status, 0) << r.err;
        // For a new file only reading and writing by the owner may be set. The mask leaves out the
        // bits that Qt adds for the current user.
        EXPECT_EQ(QFileInfo(Path(c.output)).permissions() & AllPermissions,
                  QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        // Lets the group read the file, as an owner might, and runs the same command again. The
        // second run replaces the file, and the permission must survive it.
        ASSERT_TRUE(QFile::setPermissions(Path(c.output),
                                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));
        ASSERT_EQ(RunCli(c.arguments).status, 0);
        EXPECT_TRUE(QFileInfo(Path(c.output)).permissions() & QFileDevice::ReadGroup);
    }
    ::umask(umask);
}
#endif

TEST_F(StudyCliTest, TheMeanCaseIsWrittenAndAnalysedLikeAnyCase) {
    Write("studie/a.sed", CaseOf(0, "A"));
    Write("studie/b.sed", CaseOf(25, "B")); // means end in .5: rounded to the even neighbour
    responce c = CaseOf(5, "C");
    // Concepts are matched by name and not by position. VATER is missing in this case and GELD in
    // the other two, so both are left out and MUTTER and ICH remain.
    c.ConceptNames[2] = "GELD";
    Write("studie/c.sed", c);
    const QString mean = Path("mittel.sed");

    const CliResult r = RunCli({"mean", Path("studie"), "-o", mean});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("ausgelassen: „VATER“, „GELD“"), std::string::npos) << r.err;
    responce read;
    // ReadCaseFile returns something true when reading fails, hence ASSERT_FALSE for success.
    ASSERT_FALSE(io::ReadCaseFile(mean, read));
    EXPECT_TRUE(IsComplete(read));
    EXPECT_EQ(read.Name, "Mittelwert aus 3 Fällen");
    ASSERT_EQ(read.ConceptCount, 2);
    // The remaining concepts close up: ICH was number 3 in each case and is number 2 in the mean.
    EXPECT_EQ(read.ConceptNames[2], "ICH");
    EXPECT_EQ(read.Ratings[1][1], 21); // (11 + 36 + 16) / 3
    EXPECT_EQ(read.Ratings[2][2], 42); // (32 + 57 + 37) / 3
    // These two share all their concepts, so nothing is left out. The existing mittel.sed is
    // replaced, and the next lines read the new one.
    const CliResult pair = RunCli({"mean", Path("studie/a.sed"), Path("studie/b.sed"), "-o", mean});
    ASSERT_EQ(pair.status, 0) << pair.err;
    ASSERT_FALSE(io::ReadCaseFile(mean, read));
    // (11 + 36) / 2 = 23.5 goes up to 24 and (12 + 37) / 2 = 24.5 goes down to 24. Rounding halves
    // always up would give 25 for the second.
    EXPECT_EQ(read.Ratings[1][1], 24); // 23.5
    EXPECT_EQ(read.Ratings[1][2], 24); // 24.5

    // The mean of a case and its copy is that case: analysed, it gives the case's results.
    const QString example = QStringLiteral(KORVA_SOURCE_DIR "/examples/beispiel.sed");
    const QString copy = Path("kopie.sed");
    // The copy has to be a separate file, because the same file given twice counts as one case and
    // a mean needs two.
    ASSERT_TRUE(QFile::copy(example, copy));
    ASSERT_EQ(RunCli({"mean", example, copy, "-o", mean}).status, 0);
    const CliResult ofMean = RunCli({"analyse", mean, "--json"});
    EXPECT_EQ(ofMean.status, 0) << ofMean.err;
    EXPECT_EQ(ofMean.out, RunCli({"analyse", example, "--json"}).out);
    const CliResult noTarget = RunCli({"mean", Path("studie")});
    EXPECT_EQ(noTarget.status, 1);
    EXPECT_NE(noTarget.err.find("-o MITTELWERT.sed"), std::string::npos);
    const CliResult toStdout = RunCli({"mean", example, copy, "-o", "-"});
    EXPECT_EQ(toStdout.status, 0);
    // The last mean written to the file came from the same two inputs, and the refused call in
    // between wrote nothing, so file and standard output must agree.
    EXPECT_EQ(QByteArray::fromStdString(toStdout.out), Read(mean));
    const QByteArray before = Read(Path("studie/a.sed"));
    // The target is one of the cases found in the folder, not one named on the command line. It
    // must be recognised all the same and keep its content.
    EXPECT_EQ(RunCli({"mean", Path("studie"), "-o", Path("studie/a.sed")}).status, 1);
    EXPECT_EQ(Read(Path("studie/a.sed")), before);
}

// One file is one case, whatever names lead to it: the same path twice, a link, a second hard link,
// a folder and a file in it. Each is taken once, and the command says which were given twice.
TEST_F(StudyCliTest, OneFileIsOneCaseWhateverItsNames) {
    const QString a = Write("studie/a.sed", CaseOf(0, "Anna"));
    const QString b = Write("studie/b.sed", CaseOf(5, "Bert"));
    const QString link = Path("verknuepfung.sed");
    ASSERT_TRUE(QFile::link(a, link));
    const QString hard = Path("zweiter-name.sed");
    // A hard link has no path that leads back to the first name. Only the identity of the file
    // itself shows that both are the same, so comparing resolved paths would not do.
    ASSERT_EQ(::link(QFile::encodeName(a).constData(), QFile::encodeName(hard).constData()), 0);
    const char* const twice = "ist derselbe Fall wie";

    struct Given {
        const char* what;
        QStringList again; // the second name of studie/a.sed
    };
    const Given names[] = {
        {"the same path", {a}},
        {"a link", {link}},
        {"a hard link", {hard}},
        {"the folder holding it", {Path("studie")}},
    };
    for (const Given& given : names) {
        SCOPED_TRACE(given.what);
        // The mean of one person is no mean of two.
        const CliResult mean = RunCli(QStringList{"mean", a} + given.again + QStringList{"-o", Path("m.sed")});
        // The folder also holds b.sed, so two different cases are left and the mean succeeds with
        // a notice. With the other names only a.sed is left, and the command must give both the
        // notice and the reason for refusing.
        if (given.again.first() == Path("studie")) {
            EXPECT_EQ(mean.status, 0) << mean.err; // a and b, each once
            EXPECT_NE(mean.err.find(twice), std::string::npos) << mean.err;
        } else {
            EXPECT_EQ(mean.status, 1);
            EXPECT_NE(mean.err.find(twice), std::string::npos) << mean.err;
            EXPECT_NE(mean.err.find("mindestens zwei Fälle"), std::string::npos) << mean.err;
            EXPECT_FALSE(QFileInfo::exists(Path("m.sed")));
        }
        // Clears the result of this round, so that the check for a missing file in another round
        // does not find an old one.
        QFile::remove(Path("m.sed"));

        const CliResult rows = RunCli(QStringList{"export", "--long", a} + given.again);
        EXPECT_EQ(rows.status, 0) << rows.err;
        EXPECT_NE(rows.err.find(twice), std::string::npos) << rows.err;
        const auto lines = std::count(rows.out.begin(), rows.out.end(), '\n');
        // Each case has nine answers: the header and 18 rows for the folder with a and b, the
        // header and 9 rows otherwise. A case taken twice would add nine more.
        EXPECT_EQ(lines, given.again.first() == Path("studie") ? 1 + 18 : 1 + 9); // each case's answers once
    }
    const CliResult compared = RunCli({"compare", a, b, link});
    EXPECT_EQ(compared.status, 0) << compared.err;
    // This heading belongs to the form for exactly two cases; with the link counted as a third,
    // the table of pairs would appear instead.
    EXPECT_NE(compared.out.find("Abstände D zwischen Fall 1 und Fall 2"), std::string::npos) << compared.out;
}

// A thousand cases of 40 scales say so once, with their number, not a thousand times.
TEST_F(StudyCliTest, AWarningSharedByManyCasesIsSaidOnce) {
    QStringList scales;
    // 35 scales are more than the 30 that the form takes, so each of the three cases gives cause
    // for the same warning.
    for (int s = 1; s <= 35; ++s) {
        scales << QStringLiteral("S%1-T").arg(s);
    }
    for (const char* name : {"studie/a.sed", "studie/b.sed", "studie/c.sed"}) {
        Write(name, test::BuildCase(
                        scales, Concepts, [](int c, int s) { return c + s; }, 35 * 3));
    }
    const CliResult r = RunCli({"export", "--long", Path("studie"), "-o", Path("lang.csv")});
    ASSERT_EQ(r.status, 0) << r.err;
    // Compares the whole of stderr, so a second warning or any other line fails the test. The
    // first case of the folder is named, and the other two are only counted.
    EXPECT_EQ(r.err, "korva: " + Path("studie/a.sed").toStdString() +
                         " und 2 weitere Fälle: Der Fall hat 35 Skalen; im Formular „SD - Neuer Fall“ lassen sich "
                         "höchstens 30 eintragen.\n");
}

// Names and texts reach the terminal with their control characters escaped: a name cannot clear the
// screen or move the cursor, in the tables and in the messages.
TEST_F(StudyCliTest, ControlCharactersOfNamesAndTextsReachNoTerminal) {
    responce anna = CaseOf(0, "Anna\rBeispiel"); // a case file may hold line breaks, a file name anything
    // Both cases get the same odd concept name. Otherwise the concept would be left out as not
    // shared and never reach the table.
    anna.ConceptNames[3] = "ICH\rSELBST";
    responce bert = CaseOf(5, "Bert");
    bert.ConceptNames[3] = "ICH\rSELBST";
    const QString a = Write("studie/a\x1b[7m.sed", anna);
    const QString b = Write("studie/b.sed", bert);
    // The second call adds the folder that holds both files, so each case is given twice. That
    // brings a file name with an escape character into the notices on stderr too.
    for (const QStringList& arguments : {QStringList{"compare", a, b}, QStringList{"compare", a, b, Path("studie")}}) {
        const CliResult r = RunCli(arguments);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out.find_first_of("\x1b\r"), std::string::npos) << r.out;
        EXPECT_EQ(r.err.find_first_of("\x1b\r"), std::string::npos) << r.err;
        // The expected text is the visible escape of four characters, a backslash followed by x0d,
        // in place of the single control character.
        EXPECT_NE(r.out.find("Anna\\x0dBeispiel"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("a\\x1b[7m.sed"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("ICH\\x0dSELBST"), std::string::npos) << r.out;
    }
    // A concept left out is named escaped as well.
    bert.ConceptNames[2] = "GELD\rX";
    Write("studie/b.sed", bert);
    // Now the second concept differs between the two cases and is left out. With --json the
    // results go to standard output, so the notice with the name has to be looked for on stderr.
    const CliResult leftOut = RunCli({"compare", a, b, "--json"});
    ASSERT_EQ(leftOut.status, 0) << leftOut.err;
    EXPECT_NE(leftOut.err.find("„GELD\\x0dX“"), std::string::npos) << leftOut.err;
    EXPECT_EQ(leftOut.err.find_first_of("\x1b\r"), std::string::npos) << leftOut.err;
}

TEST_F(StudyCliTest, HelpNamesTheCommandsOfManyCases) {
    const std::string help = RunCli({"--help"}).out;
    for (const char* synopsis : {"export --long FALL_ODER_ORDNER... [-o DATEI]",
                                 "compare FALL.sed FALL.sed... [--json]", "mean FALL.sed FALL.sed... -o DATEI"}) {
        EXPECT_NE(help.find(synopsis), std::string::npos) << synopsis;
    }
    // Asking for help after a command is no error: it gives status 0, and the text goes to
    // standard output, where it can be piped.
    for (const char* command : {"compare", "mean", "export"}) {
        const CliResult r = RunCli({command, "--help"});
        EXPECT_EQ(r.status, 0);
        EXPECT_NE(r.out.find("Exit-Status"), std::string::npos) << command;
    }
}

} // namespace
