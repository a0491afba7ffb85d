// The commands of many cases: export --long, compare and mean, with folders, refusals and what they
// write; the mean case is analysed like any case.
#include "cli/Cli.h"

#include "CaseFixtures.h"
#include "CliRunner.h"

#include "analysis/Fanal.h"
#include "io/CaseFile.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>

using namespace korva;

namespace {

using test::CliResult;
using test::RunCli;

const QStringList Scales = {"SCHÖN-HÄSSLICH", "AKTIV-PASSIV", "LAUT-LEISE"};
const QStringList Concepts = {"MUTTER", "VATER", "ICH"};

// Concept c on scale s: base + 10 c + s, so that every case differs from the next by `base`.
responce CaseOf(int base, const char* name, int answered = 9) {
    responce r = test::BuildCase(
        Scales, Concepts, [base](int c, int s) { return base + 10 * c + s; }, answered);
    r.Name = name;
    r.TestDate = "03.04.2025";
    return r;
}

class StudyCliTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::EnsureCoreApplication("study_cli_test"); }
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        ASSERT_TRUE(QDir(dir_.path()).mkdir("studie"));
        Fanal::CreateState();
    }
    QString Path(const QString& name) const { return dir_.filePath(name); }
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
    Write("studie/b.sed", CaseOf(20, "Bert"));
    Write("studie/a.sed", CaseOf(0, "Anna", 4));
    const CliResult written = RunCli({"export", "--long", single, Path("studie"), "-o", Path("lang.csv")});
    ASSERT_EQ(written.status, 0) << written.err;
    EXPECT_TRUE(written.out.empty());

    const QList<QByteArray> lines = Read(Path("lang.csv")).split('\n');
    ASSERT_EQ(lines.size(), 1 + 9 + 4 + 9 + 1); // header, the rows, the empty rest after the last line break
    EXPECT_EQ(lines[0], "file,name,birthDate,testDate,conceptNo,concept,scaleNo,scale,leftPole,rightPole,value,"
                        "responseTimeMs");
    EXPECT_EQ(lines[1], "einzeln.sed,Einzeln,,03.04.2025,1,MUTTER,1,SCHÖN-HÄSSLICH,SCHÖN,HÄSSLICH,51,");
    EXPECT_EQ(lines[10], "a.sed,Anna,,03.04.2025,1,MUTTER,1,SCHÖN-HÄSSLICH,SCHÖN,HÄSSLICH,11,");
    EXPECT_EQ(lines[13], "a.sed,Anna,,03.04.2025,2,VATER,1,SCHÖN-HÄSSLICH,SCHÖN,HÄSSLICH,21,");
    EXPECT_EQ(lines[22], "b.sed,Bert,,03.04.2025,3,ICH,3,LAUT-LEISE,LAUT,LEISE,53,");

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
    broken.write("{}");
    broken.close();
    ASSERT_TRUE(QDir(dir_.path()).mkdir("leer"));
    QFile old(Path("alt.csv"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("alt");
    old.close();

    const CliResult r =
        RunCli({"export", "--long", good, Path("studie"), Path("fehlt.sed"), Path("leer"), "-o", Path("alt.csv")});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.out.empty());
    for (const char* named : {"„kaputt.sed“ ist keine gültige Falldatei", "„fehlt.sed“ gibt es nicht",
                              "leer“ liegt keine Falldatei", "Nichts geschrieben"}) {
        EXPECT_NE(r.err.find(named), std::string::npos) << named << '\n' << r.err;
    }
    EXPECT_EQ(Read(Path("alt.csv")), "alt");

    const CliResult onCase = RunCli({"export", "--long", good, "-o", good});
    EXPECT_EQ(onCase.status, 1);
    EXPECT_NE(onCase.err.find("dieselbe Datei wie die Eingabe"), std::string::npos) << onCase.err;
    EXPECT_TRUE(Read(good).startsWith("{"));
}

TEST_F(StudyCliTest, CompareGivesTheDistancesOfAPrePostPair) {
    const QString pre = Write("vor.sed", CaseOf(0, "Anna"));
    responce after = CaseOf(0, "Anna");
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
    EXPECT_EQ(o["mean"].toArray().at(1).toArray().at(0).toDouble(), 22.5);
    const QJsonObject pair = o["distances"].toArray().at(0).toObject();
    EXPECT_EQ(pair["perConcept"].toArray(), (QJsonArray{0, 5, 12}));
    EXPECT_EQ(pair["total"].toDouble(), 13);

    const CliResult text = RunCli({"compare", pre, post});
    ASSERT_EQ(text.status, 0) << text.err;
    const std::size_t list = text.out.find("Abstände D zwischen Fall 1 und Fall 2, der größte zuerst");
    ASSERT_NE(list, std::string::npos) << text.out;
    std::vector<std::size_t> at;
    for (const char* line :
         {"\nICH ", "12.00\n", "\nVATER ", "5.00\n", "\nMUTTER ", "0.00\n", "\nAlle Begriffe ", "13.00\n"}) {
        at.push_back(text.out.find(line, list));
    }
    EXPECT_TRUE(std::is_sorted(at.begin(), at.end())) << text.out.substr(list); // largest first
    EXPECT_NE(at.back(), std::string::npos);

    // More than two cases: one row per pair, in columns under their headings.
    const CliResult three = RunCli({"compare", pre, post, pre});
    ASSERT_EQ(three.status, 0) << three.err;
    const std::string table = three.out.substr(three.out.find("Abstände D je Paar von Fällen"));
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
    renamed.ScaleNames[3] = "LEISE-LAUT";
    const QString other = Write("anders.sed", renamed);

    struct Case {
        QStringList args;
        const char* message;
    };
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
            const QStringList target =
                std::string_view(command) == "mean" ? QStringList{"-o", Path("m.sed")} : QStringList();
            const CliResult r = RunCli(QStringList{command} + c.args + target);
            EXPECT_EQ(r.status, 1);
            EXPECT_TRUE(r.out.empty());
            EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        }
    }
    EXPECT_FALSE(QFile::exists(Path("m.sed")));
}

TEST_F(StudyCliTest, TheMeanCaseIsWrittenAndAnalysedLikeAnyCase) {
    Write("studie/a.sed", CaseOf(0, "A"));
    Write("studie/b.sed", CaseOf(25, "B")); // means end in .5: rounded to the even neighbour
    responce c = CaseOf(5, "C");
    c.ConceptNames[2] = "GELD";
    Write("studie/c.sed", c);
    const QString mean = Path("mittel.sed");

    const CliResult r = RunCli({"mean", Path("studie"), "-o", mean});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("ausgelassen: „VATER“, „GELD“"), std::string::npos) << r.err;
    responce read;
    ASSERT_FALSE(io::ReadCaseFile(mean, read));
    EXPECT_TRUE(IsComplete(read));
    EXPECT_EQ(read.Name, "Mittelwert aus 3 Fällen");
    ASSERT_EQ(read.ConceptCount, 2);
    EXPECT_EQ(read.ConceptNames[2], "ICH");
    EXPECT_EQ(read.Ratings[1][1], 21); // (11 + 36 + 16) / 3
    EXPECT_EQ(read.Ratings[2][2], 42); // (32 + 57 + 37) / 3
    const CliResult pair = RunCli({"mean", Path("studie/a.sed"), Path("studie/b.sed"), "-o", mean});
    ASSERT_EQ(pair.status, 0) << pair.err;
    ASSERT_FALSE(io::ReadCaseFile(mean, read));
    EXPECT_EQ(read.Ratings[1][1], 24); // 23.5
    EXPECT_EQ(read.Ratings[1][2], 24); // 24.5

    // The mean of a case with itself is that case: analysed, it gives the case's results.
    const QString example = QStringLiteral(KORVA_SOURCE_DIR "/examples/beispiel.sed");
    ASSERT_EQ(RunCli({"mean", example, example, "-o", mean}).status, 0);
    const CliResult ofMean = RunCli({"analyse", mean, "--json"});
    EXPECT_EQ(ofMean.status, 0) << ofMean.err;
    EXPECT_EQ(ofMean.out, RunCli({"analyse", example, "--json"}).out);
    const CliResult noTarget = RunCli({"mean", Path("studie")});
    EXPECT_EQ(noTarget.status, 1);
    EXPECT_NE(noTarget.err.find("-o MITTELWERT.sed"), std::string::npos);
    const CliResult toStdout = RunCli({"mean", example, example, "-o", "-"});
    EXPECT_EQ(toStdout.status, 0);
    EXPECT_EQ(QByteArray::fromStdString(toStdout.out), Read(mean));
    const QByteArray before = Read(Path("studie/a.sed"));
    EXPECT_EQ(RunCli({"mean", Path("studie"), "-o", Path("studie/a.sed")}).status, 1);
    EXPECT_EQ(Read(Path("studie/a.sed")), before);
}

TEST_F(StudyCliTest, HelpNamesTheCommandsOfManyCases) {
    const std::string help = RunCli({"--help"}).out;
    for (const char* synopsis : {"export --long FALL_ODER_ORDNER... [-o DATEI]",
                                 "compare FALL.sed FALL.sed... [--json]", "mean FALL.sed FALL.sed... -o DATEI"}) {
        EXPECT_NE(help.find(synopsis), std::string::npos) << synopsis;
    }
    for (const char* command : {"compare", "mean", "export"}) {
        const CliResult r = RunCli({command, "--help"});
        EXPECT_EQ(r.status, 0);
        EXPECT_NE(r.out.find("Exit-Status"), std::string::npos) << command;
    }
}

} // namespace
