// `korva report`: the report of a case file written where -o says, or beside the case; a singular case
// reported without factor scores (exit 2); nothing written for a case that cannot be reported; the
// program run without any display. `korva compare -o`: the comparison report, also without a display.
#include "cli/ReportCommand.h"

#include "analysis/Fanal.h"
#include "case/Text.h"
#include "io/CaseFile.h"

#include "CliRunner.h"
#include "PdfText.h"
#include "ShippedExample.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace korva;
using namespace korva::test;
using cases::ToQ;

namespace {

class ReportCommandTest : public CliFixture {
protected:
    static void SetUpTestSuite() {} // the test's main makes the application

    int Report(const QStringList& arguments) {
        cli::Output out;
        cli::Output err;
        const int status = cli::RunReport(arguments, out, err);
        out_ = out.Text();
        err_ = err.Text();
        return status;
    }

    std::string out_;
    std::string err_;
};

TEST_F(ReportCommandTest, SingularCaseIsReportedWithoutFactorScores) {
    // Scales 1 and 3 rise and fall together, as do 2 and 4: the matrix cannot be inverted.
    const int ratings[3][4] = {{0, 50, 0, 50}, {100, 0, 50, 0}, {0, 50, 0, 50}};
    responce r = BuildCase(
        {"LINKS1-RECHTS1", "LINKS2-RECHTS2", "LINKS3-RECHTS3", "LINKS4-RECHTS4"}, {"BEGRIFF1", "BEGRIFF2", "BEGRIFF3"},
        [&](int c, int s) { return ratings[c - 1][s - 1]; }, 12);
    r.Name = "Sigrid Singulär";
    const QString pdf = dir_.filePath(QStringLiteral("singulaer.pdf"));
    ASSERT_EQ(Report({WriteCase(QStringLiteral("singulaer.sed"), r), QStringLiteral("-o"), pdf}), 2) << err_;
    EXPECT_NE(err_.find("singulär"), std::string::npos) << err_;
    EXPECT_NE(out_.find("singulaer.pdf"), std::string::npos) << out_;
    const QString all = PageText(pdf);
    // The reason once, followed by what is missing.
    const QString reason = ToQ(Fanal::StatusMessage(Fanal::AnalysisStatus::Singular));
    EXPECT_EQ(all.count(QStringLiteral("nicht ermitteln")), 1) << all.toStdString();
    EXPECT_TRUE(all.contains(reason + QStringLiteral(" Die Grafik des Faktorenraums und die Tabelle der Faktorenwerte "
                                                     "fehlen daher.")))
        << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("Korrelationsmatrix")));
    EXPECT_TRUE(all.contains(QStringLiteral("Profil")));
    EXPECT_FALSE(all.contains(QStringLiteral("Die geschätzten Werte")));
}

TEST_F(ReportCommandTest, NothingIsWrittenForACaseThatCannotBeReported) {
    const QString existing = dir_.filePath(QStringLiteral("alt.pdf"));
    {
        QFile f(existing);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("alt");
    }
    responce interrupted = ShippedExample();
    interrupted.CurConcept = 3;
    interrupted.CurScale = 4;
    const QString incomplete = WriteCase(QStringLiteral("halb.sed"), interrupted);
    const QString complete = WriteCase(QStringLiteral("ganz.sed"), ShippedExample());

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

TEST_F(ReportCommandTest, WithoutOutputTheReportGoesBesideTheCase) {
    const QString path = WriteCase(QStringLiteral("anna.sed"), ShippedExample());
    ASSERT_EQ(Report({path}), 0) << err_;
    EXPECT_TRUE(QFileInfo::exists(dir_.filePath(QStringLiteral("anna.pdf"))));
    // Like the case, the report is its owner's alone.
    EXPECT_FALSE(QFileInfo(dir_.filePath(QStringLiteral("anna.pdf"))).permissions() &
                 (QFileDevice::ReadGroup | QFileDevice::ReadOther));
    EXPECT_NE(out_.find("anna.pdf"), std::string::npos);
}

// Without a display, whatever platform the environment names, and with a umask that takes even the
// owner's rights: the report is written, nothing but success is said, and no folder stays behind.
TEST_F(ReportCommandTest, ProgramWritesTheReportWithoutAnyDisplay) {
    const QString anna = WriteCase(QStringLiteral("anna.sed"), ShippedExample());
    struct Setting {
        const char* name;
        const char* platform; // QT_QPA_PLATFORM, or none
        mode_t umask;
    };
    const Setting settings[] = {
        {"no platform named", nullptr, 022},
        {"xcb without a display", "xcb", 022},
        {"umask 777", nullptr, 0777},
    };
    for (const Setting& setting : settings) {
        SCOPED_TRACE(setting.name);
        const QString pdf = dir_.filePath(QStringLiteral("ohne-anzeige.pdf"));
        QFile::remove(pdf);
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        if (setting.platform != nullptr) {
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QString::fromLatin1(setting.platform));
        }
        // As under root, cron or CI: no runtime folder. The program's own one goes again at its end.
        env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        const QString temp = dir_.filePath(QStringLiteral("tmp"));
        ASSERT_TRUE(QDir().mkpath(temp));
        env.insert(QStringLiteral("TMPDIR"), temp);
        p.setProcessEnvironment(env);
        const mode_t mask = setting.umask;
        p.setChildProcessModifier([mask] { ::umask(mask); });
        p.start(QStringLiteral(KORVA_EXECUTABLE), {QStringLiteral("report"), anna, QStringLiteral("-o"), pdf});
        ASSERT_TRUE(p.waitForFinished(60000));
        // Success prints nothing on stderr.
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 0);
        EXPECT_EQ(p.readAllStandardError().toStdString(), "");
        EXPECT_TRUE(PageText(pdf).contains(QStringLiteral("Anna Beispiel")));
        EXPECT_TRUE(QDir(temp).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
    }
}

// The comparison report from the command line, in a program without any display; never over a case.
TEST_F(ReportCommandTest, CompareWritesTheComparisonReport) {
    responce pre = ShippedExample();
    pre.Name = "Anna vorher";
    responce post = ShippedExample();
    post.Name = "Anna nachher";
    post.Ratings[1][1] = static_cast<std::uint8_t>(post.Ratings[1][1] >= 50 ? 0 : 100);
    const QString a = WriteCase(QStringLiteral("vor.sed"), pre);
    const QString b = WriteCase(QStringLiteral("nach.sed"), post);
    const QString pdf = dir_.filePath(QStringLiteral("vergleich.pdf"));
    const auto run = [&](const QStringList& arguments, QByteArray& err, const char* platform = nullptr) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        if (platform != nullptr) {
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QString::fromLatin1(platform));
        }
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(KORVA_EXECUTABLE), QStringList{QStringLiteral("compare")} + arguments);
        EXPECT_TRUE(p.waitForFinished(60000));
        err = p.readAllStandardError();
        return p.exitCode();
    };
    QByteArray err;
    // "--o" is -o to the parser: the report is written (it once aborted the program), also where the
    // environment names a platform that cannot start.
    ASSERT_EQ(run({a, b, QStringLiteral("--o"), pdf}, err, "xcb"), 0) << err.toStdString();
    ASSERT_EQ(run({a, b, QStringLiteral("-o"), pdf}, err), 0) << err.toStdString();
    EXPECT_EQ(err.toStdString(), "");
    const QString text = PageText(pdf);
    for (const QString& expected :
         {QStringLiteral("Semantisches Differential – Vergleich"), QStringLiteral("Anna vorher"),
          QStringLiteral("Anna nachher"), QStringLiteral("vor.sed"), QStringLiteral("Abstände"),
          QStringLiteral("Alle Begriffe")}) {
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString();
    }

    const QByteArray before = [&] {
        QFile f(b);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    EXPECT_EQ(run({a, b, QStringLiteral("--output"), b}, err), 1);
    EXPECT_NE(err.indexOf("Vergleichsbericht"), -1) << err.toStdString();
    QFile f(b);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
}

} // namespace
