// Listing a folder of cases: every case file with what a list shows, a broken one with its reason.
#include "study/CaseListing.h"

#include "StudyCases.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

using namespace korva;
using namespace korva::study;

namespace {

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
    broken.write("{\"format\": \"korva-case\", \"version\": 1, \"name\": ");
    broken.close();
    QFile other(dir.filePath("notizen.txt"));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.close();
    ASSERT_TRUE(dir.mkdir("ordner.sed"));
#ifdef Q_OS_UNIX
    // A pipe would block the reader for ever.
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath("rohr.sed")).constData(), 0600), 0);
#endif

    const CaseListing listing = ListCaseFolder(dir.path());
    ASSERT_TRUE(listing.ok) << listing.error.toStdString();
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

TEST(CaseListing, AFolderThatIsNotThereIsSaid) {
    QTemporaryDir temp;
    const CaseListing listing = ListCaseFolder(temp.filePath("fehlt"));
    EXPECT_FALSE(listing.ok);
    EXPECT_NE(listing.error.indexOf("gibt es nicht"), -1);
    EXPECT_TRUE(CaseFilesInFolder(temp.filePath("fehlt")).isEmpty());
}

} // namespace
