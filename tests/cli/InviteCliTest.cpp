/*
 * Runs the invite command through RunCli and checks its exit status, its two output streams and
 * what it leaves in the case folder. The success tests go from a printed link back to the stored
 * record: the last path segment is the token, its hash finds the case key, and the key reads the
 * record. The refusal test runs a table of bad argument lists against one folder that does not
 * exist beforehand.
 */
#include "CliRunner.h"
#include "WriteFailure.h"
#include "io/CaseFile.h"
#include "io/ListFile.h"
#include "store/CaseStore.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

using namespace korva;
using korva::test::RunCli;

namespace {

// The output ends in a newline, which would otherwise give an empty last entry: "a\nb\n" yields
// two lines. Blank lines in between are dropped too, so the size counts links only.
QStringList Lines(const std::string& text) {
    return QString::fromStdString(text).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

TEST(InviteCli, PrintsOneLinkPerLineAndNothingElse) {
    test::EnsureCoreApplication("invite_cli_test");
    QTemporaryDir dir;
    const QString folder = dir.filePath("faelle");
    const test::CliResult r = RunCli({"invite", folder, "--count", "3", "--name", "Anna Muster", "--birth-date",
                                      "01.02.1990", "--base-url", "https://lab.example:8443/sd"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const QStringList links = Lines(r.out);
    ASSERT_EQ(links.size(), 3);
    // Checked on the raw text because Lines discards the final newline. The size check before it
    // ensures that the text is not empty, as back() requires.
    EXPECT_EQ(r.out.back(), '\n');
    // Anchored at both ends, so extra text on a line fails. The path /sd of the base address must
    // be kept in front of /r/.
    const QRegularExpression form(QStringLiteral("^https://lab\\.example:8443/sd/r/[A-Za-z0-9_-]{32}$"));
    for (const QString& link : links) {
        EXPECT_TRUE(form.match(link).hasMatch()) << link.toStdString();
    }
    QString error;
    const std::unique_ptr<store::CaseStore> cases = store::OpenStore(folder, error);
    const std::optional<QString> key =
        cases->FindByTokenHash(store::TokenHash(links[2].section(QLatin1Char('/'), -1).toLatin1()));
    ASSERT_TRUE(key);
    auto record = std::make_unique<responce>();
    // Read's result converts to true on failure, hence ASSERT_FALSE.
    ASSERT_FALSE(cases->Read(*key, *record));
    EXPECT_EQ(record->Name, "Anna Muster");
    EXPECT_EQ(record->BirthDate, "01.02.1990");
    // Without --scales and --concepts the built-in lists apply. Names count from 1, so index 13 is
    // the last concept.
    EXPECT_EQ(record->ScaleCount, 13);
    EXPECT_EQ(record->ConceptCount, 13);
    EXPECT_EQ(record->ScaleNames[1], "SCHÖN-HÄSSLICH");
    EXPECT_EQ(record->ConceptNames[13], "ZUKUNFT");
    // The date depends on the day of the run, so only its length is checked, ten characters as in
    // 01.02.1990.
    EXPECT_EQ(QString::fromStdString(record->TestDate).size(), 10);
    EXPECT_EQ(io::AnsweredCount(*record), 0);
}

TEST(InviteCli, TakesListFilesAndTheDefaultAddress) {
    test::EnsureCoreApplication("invite_cli_test");
    QTemporaryDir dir;
    QString error;
    ASSERT_EQ(
        test::WriteFailure(io::SaveList(dir.filePath("s.SKA"), {"LUSTIG-TRAURIG", "AKTIV-PASSIV", "HELL-DUNKEL"})), "");
    ASSERT_EQ(test::WriteFailure(io::SaveList(dir.filePath("b.BEG"), {"ICH", "DU"})), "");
    const test::CliResult r =
        RunCli({"invite", dir.path(), "--scales", dir.filePath("s.SKA"), "--concepts", dir.filePath("b.BEG")});
    ASSERT_EQ(r.status, 0) << r.err;
    const QStringList links = Lines(r.out);
    ASSERT_EQ(links.size(), 1);
    EXPECT_TRUE(links[0].startsWith(QStringLiteral("http://127.0.0.1:8470/r/")));
    // Here the case folder already exists and also holds the two list files.
    const std::unique_ptr<store::CaseStore> cases = store::OpenStore(dir.path(), error);
    auto record = std::make_unique<responce>();
    ASSERT_FALSE(cases->Read(*cases->FindByTokenHash(store::TokenHash(links[0].section('/', -1).toLatin1())), *record));
    EXPECT_EQ(record->ScaleCount, 3);
    EXPECT_EQ(record->ConceptCount, 2);
    EXPECT_EQ(record->ConceptNames[1], "ICH");
}

TEST(InviteCli, RefusesWrongInputWithAMessageAndMakesNothing) {
    test::EnsureCoreApplication("invite_cli_test");
    QTemporaryDir dir;
    const QString folder = dir.filePath("faelle");
    QString error;
    ASSERT_EQ(test::WriteFailure(io::SaveList(dir.filePath("zwei.SKA"), {"LUSTIG-TRAURIG", "AKTIV-PASSIV"})), "");
    ASSERT_EQ(test::WriteFailure(io::SaveList(dir.filePath("einer.BEG"), {"ICH"})), "");
    // The values sit just outside the limits: 0 and 1001 for 1 to 1000, two scales for at least
    // three, one concept for at least two.
    const struct {
        QStringList arguments;
        const char* says;
    } cases[] = {
        {{"invite", folder, "--count", "0"}, "--count „0“ ist keine ganze Zahl von 1 bis 1000."},
        {{"invite", folder, "--count", "zwei"}, "--count „zwei“"},
        {{"invite", folder, "--count", "1001"}, "--count „1001“"},
        {{"invite", folder, "--base-url", "javascript:alert(1)"},
         "--base-url: „javascript:alert(1)“ ist keine Adresse"},
        {{"invite", folder, "--scales", dir.filePath("fehlt.SKA")}, "fehlt.SKA"},
        {{"invite", folder, "--scales", dir.filePath("zwei.SKA")},
         "Die Liste hat zu wenige Skalen (2); nötig sind mindestens 3, damit sich die Antworten auswerten lassen."},
        {{"invite", folder, "--concepts", dir.filePath("einer.BEG")},
         "Die Liste hat zu wenige Begriffe (1); nötig sind mindestens 2"},
        {{"invite"}, "Es fehlt der Ordner der Fälle."},
        {{"invite", folder, folder}, "Nur einen Ordner angeben."},
    };
    for (const auto& c : cases) {
        const test::CliResult r = RunCli(c.arguments);
        EXPECT_EQ(r.status, 1) << c.says;
        EXPECT_EQ(r.out, "") << c.says;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
    // One look after the loop is enough: a folder made by any of the runs would still be there.
    EXPECT_FALSE(QDir(folder).exists());
}
