// Listing a folder of cases: every case file with what a list shows, a broken one with its reason.
#include "study/CaseListing.h"

#include "StudyCases.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

using namespace korva;
using namespace korva::study;

namespace {

// Fills temporary folders with small case files and checks what ListCaseFolder reports for them:
// which entries it takes, their order, and the state text derived from answered and total items. A
// listing can be passed back in with the next call, and the tests tell a reused entry from a
// freshly read one by a name that stands in no file. A broken file stays in the list with its
// error, while a folder that does not exist makes the whole listing fail.
TEST(CaseListing, ListsEveryCaseFileAndKeepsABrokenOneWithItsReason) {
    QTemporaryDir temp;
    const QDir dir(temp.path());
    responce complete = test::BuildCase(
        {"A-B", "C-D"}, {"X", "Y", "Z"}, [](int, int) { return 5; }, 6);
    complete.Name = "Anna";
    complete.BirthDate = "01.02.1990";
    complete.TestDate = "03.04.2025";
    test::WriteCase(dir, "b_anna.sed", complete);
    test::WriteCase(dir, "c_halb.SED",
                    test::BuildCase(
                        {"A-B", "C-D"}, {"X", "Y", "Z"}, [](int, int) { return 5; }, 4));
    QFile broken(dir.filePath("a_kaputt.sed"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    // The JSON breaks off before a value, so parsing must fail; the entry still has to appear,
    // carrying the reason.
    broken.write("{\"format\": \"korva-case\", \"version\": 1, \"name\": ");
    broken.close();
    QFile other(dir.filePath("notizen.txt"));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.close();
    // A folder named like a case file must be passed over: the suffix alone does not make an
    // entry.
    ASSERT_TRUE(dir.mkdir("ordner.sed"));
#ifdef Q_OS_UNIX
    // A pipe would block the reader for ever.
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath("rohr.sed")).constData(), 0600), 0);
#endif

    const CaseListing listing = ListCaseFolder(dir.path());
    ASSERT_TRUE(listing.ok) << listing.error.toStdString();
    // Three entries remain, in order of file name, and the upper-case suffix counts too. The fixed
    // indexes below rely on this, so a wrong size has to end the test here.
    ASSERT_EQ(listing.cases.size(), 3U);

    const ListedCase& bad = listing.cases[0];
    EXPECT_EQ(bad.fileName, "a_kaputt.sed");
    EXPECT_FALSE(bad.readable());
    EXPECT_NE(bad.error.indexOf("„a_kaputt.sed“ ist keine gültige Falldatei"), -1) << bad.error.toStdString();
    EXPECT_EQ(bad.state(), "");

    const ListedCase& anna = listing.cases[1];
    EXPECT_TRUE(anna.readable());
    EXPECT_EQ(anna.path, dir.filePath("b_anna.sed"));
    EXPECT_EQ(anna.name, "Anna");
    EXPECT_EQ(anna.birthDate, "01.02.1990");
    EXPECT_EQ(anna.testDate, "03.04.2025");
    EXPECT_EQ(anna.scales, 2);
    EXPECT_EQ(anna.concepts, 3);
    EXPECT_TRUE(anna.complete());
    EXPECT_EQ(anna.state(), "vollständig");
    EXPECT_EQ(anna.lastChange, QFileInfo(anna.path).lastModified());

    EXPECT_EQ(listing.cases[2].fileName, "c_halb.SED");
    EXPECT_FALSE(listing.cases[2].complete());
    EXPECT_EQ(listing.cases[2].state(), "4 von 6 Antworten");
}

// Invitations say how far they are answered; a second listing reads only the files that changed.
TEST(CaseListing, TellsInvitationsByTheirProgressAndReadsAgainOnlyWhatChanged) {
    QTemporaryDir temp;
    const QDir dir(temp.path());
    const auto build = [](int answered) {
        return test::BuildCase(
            {"A-B", "C-D"}, {"X", "Y", "Z"}, [](int, int) { return 5; }, answered);
    };
    test::WriteInvitation(dir, "a.sed", build(0));
    const QString started = test::WriteInvitation(dir, "b.sed", build(4));
    test::WriteInvitation(dir, "c.sed", build(6));
    test::WriteCase(dir, "d.sed", build(4));

    CaseListing listing = ListCaseFolder(dir.path());
    ASSERT_TRUE(listing.ok);
    ASSERT_EQ(listing.cases.size(), 4U);
    // The two files with 4 answers differ only in kind: the invitation is "in Bearbeitung", the
    // plain case gives the bare count. At 6 of 6 the invitation reads like any complete case.
    const QStringList expected{"eingeladen: 0 von 6 Antworten", "in Bearbeitung: 4 von 6 Antworten", "vollständig",
                               "4 von 6 Antworten"};
    for (std::size_t i = 0; i < static_cast<std::size_t>(expected.size()); ++i) {
        EXPECT_EQ(listing.cases[i].state(), expected[static_cast<qsizetype>(i)]) << i;
        EXPECT_EQ(listing.cases[i].invited, i < 3) << i;
    }

    // What was listed before stands for a file that has not changed since (marked here to tell it).
    for (ListedCase& c : listing.cases) {
        // No file holds this name, so an entry that shows it later was carried over from this
        // listing, and one with an empty name was read from disk.
        c.name = "vorher";
    }
    // One file goes, one changes from 4 to 5 answers, one is new; a.sed and d.sed stay as they
    // were.
    QFile::remove(dir.filePath("c.sed"));
    test::WriteInvitation(dir, "b.sed", build(5));
    test::WriteInvitation(dir, "e.sed", build(0));
    const CaseListing again = ListCaseFolder(dir.path(), &listing);
    ASSERT_TRUE(again.ok);
    QStringList seen;
    for (const ListedCase& c : again.cases) {
        seen << c.fileName + ":" + c.name + ":" + c.state();
    }
    EXPECT_EQ(seen,
              QStringList({"a.sed:vorher:eingeladen: 0 von 6 Antworten", "b.sed::in Bearbeitung: 5 von 6 Antworten",
                           "d.sed:vorher:4 von 6 Antworten", "e.sed::eingeladen: 0 von 6 Antworten"}));
    // The invitation was written again under its old path, so the entry read anew still points to
    // the same file.
    EXPECT_EQ(again.cases[1].path, started);
}

TEST(CaseListing, AFolderThatIsNotThereIsSaid) {
    QTemporaryDir temp;
    const CaseListing listing = ListCaseFolder(temp.filePath("fehlt"));
    EXPECT_FALSE(listing.ok);
    EXPECT_NE(listing.error.indexOf("gibt es nicht"), -1);
    // The plain file list has no error to give; a missing folder is simply empty there.
    EXPECT_TRUE(CaseFilesInFolder(temp.filePath("fehlt")).isEmpty());
}

} // namespace
