// The windows run with German as Qt's default locale, so that Qt's own dialogs speak German whatever the
// system's locale (here C). Korva's own numbers must not follow it: every number it reads or writes,
// on the command line, in files and in reports, stays the same text with a point as separator.
#include "WriteFailure.h"
#include "cli/Cli.h"
#include "io/CaseFile.h"
#include "io/NumberText.h"
#include "platform/Dialogs.h"
#include "platform/Translations.h"
#include "views/antwForm.h"

#include "CaseFixtures.h"
#include "PdfText.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace korva;

namespace {

const QString Examples = QStringLiteral(KORVA_EXAMPLES_DIR);

// Leaves the default locale as the other tests expect it.
class GermanLocaleTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    // What Korva writes for the example case: the command line's texts, a case file, a ratings table
    // and the report's text.
    std::vector<std::string> Outputs(const QString& tag) {
        std::vector<std::string> outputs;
        const QString csv = Examples + QStringLiteral("/beispiel.csv");
        const QString sed = Examples + QStringLiteral("/beispiel.sed");
        const auto run = [&outputs](const QStringList& arguments) {
            std::string out;
            std::string err;
            const int status = cli::Execute(arguments, out, err);
            outputs.push_back(std::to_string(status) + "\n" + out + err);
        };
        run({QStringLiteral("analyse"), csv});
        run({QStringLiteral("analyse"), csv, QStringLiteral("--json")});
        run({QStringLiteral("analyse"), sed});
        run({QStringLiteral("export"), sed});
        run({QStringLiteral("compare"), sed, sed, QStringLiteral("--json")});
        QDir(dir_.path()).mkdir(tag);
        const QString pdf = QDir(dir_.filePath(tag)).filePath(QStringLiteral("bericht.pdf"));
        run({QStringLiteral("report"), sed, QStringLiteral("-o"), pdf});
        const std::string folder = "/" + tag.toStdString() + "/";
        outputs.back().replace(outputs.back().find(folder), folder.size(), "/…/");
        outputs.push_back(test::PageText(pdf).toStdString());

        responce record;
        EXPECT_FALSE(io::ReadCaseFile(sed, record));
        QString error;
        const QString copy = dir_.filePath(tag + QStringLiteral(".sed"));
        EXPECT_EQ(test::WriteFailure(io::WriteCaseFile(copy, record)), "");
        QFile written(copy);
        EXPECT_TRUE(written.open(QIODevice::ReadOnly));
        outputs.push_back(written.readAll().toStdString());

        outputs.push_back(io::FixedText(-1234.5678, 2).toStdString() + " " + io::FixedText(-0.0049, 2).toStdString());
        const std::optional<int> typed = ParseRating(QStringLiteral(" 42 "));
        outputs.push_back(std::to_string(typed.value_or(-1)) + (ParseRating(QStringLiteral("4,2")) ? "+" : "-"));
        return outputs;
    }

    QTemporaryDir dir_;
};

TEST_F(GermanLocaleTest, TheWindowsSetItAndKorvasNumbersStayAsTheyWere) {
    QLocale::setDefault(QLocale::c());
    const std::vector<std::string> plain = Outputs(QStringLiteral("plain"));

    platform::InstallGermanTranslations(); // as the windows start
    ASSERT_EQ(QLocale().language(), QLocale::German);
    ASSERT_EQ(QLocale().toString(1.5), QStringLiteral("1,5")); // Qt's own formatting is German now
    const std::vector<std::string> german = Outputs(QStringLiteral("german"));

    ASSERT_EQ(german.size(), plain.size());
    for (std::size_t k = 0; k < plain.size(); ++k) {
        EXPECT_EQ(german[k], plain[k]) << "output " << k;
    }
    EXPECT_NE(plain[0].find("0."), std::string::npos);
    EXPECT_EQ(plain.back(), "42-");
}

// The file dialog under the C locale of this test: sizes, dates and types as a German user reads them,
// and columns as wide as what they show.
TEST_F(GermanLocaleTest, TheFileDialogShowsSizesDatesAndTypesInGerman) {
    platform::InstallGermanTranslations();
    QFile file(dir_.filePath(QStringLiteral("daten.txt")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(2500, 'x'));
    file.close();
    const QDateTime changed(QDate(2025, 12, 16), QTime(14, 3));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(changed, QFileDevice::FileModificationTime));
    file.close();

    const std::unique_ptr<QFileDialog> dialog = platform::MakeFileDialog(
        nullptr, QStringLiteral("Tabelle öffnen"), QStringLiteral("Alle Dateien(*.*)|*.*"), dir_.path(), false, false);
    dialog->setViewMode(QFileDialog::Detail);
    dialog->resize(1000, 600);
    dialog->show();
    auto* view = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
    ASSERT_NE(view, nullptr);
    const QAbstractItemModel* model = view->model();
    const auto row = [&]() -> int {
        for (int r = 0; r < model->rowCount(view->rootIndex()); ++r) {
            if (model->index(r, 0, view->rootIndex()).data().toString() == QStringLiteral("daten.txt")) {
                return r;
            }
        }
        return -1;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return row() >= 0; }, 10000));
    const auto cell = [&](int column) { return model->index(row(), column, view->rootIndex()).data().toString(); };
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Tabelle öffnen"));
    EXPECT_EQ(cell(1), QStringLiteral("2,4 kB"));
    EXPECT_EQ(cell(3), QStringLiteral("16.12.2025 14:03"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return cell(2) == QStringLiteral("Einfaches Textdokument"); }, 10000))
        << cell(2).toStdString();
    EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Größe"));
    // The type column takes its text whole; the name takes the room left.
    QCoreApplication::processEvents();
    EXPECT_GE(view->header()->sectionSize(2), view->fontMetrics().horizontalAdvance(cell(2)));
    EXPECT_GE(view->header()->sectionSize(3), view->fontMetrics().horizontalAdvance(cell(3)));
    EXPECT_GT(view->header()->sectionSize(0), view->header()->sectionSize(2));
}

// A proposed folder that does not exist gives way to its nearest existing parent, never to the folder
// the dialog was used in last.
TEST_F(GermanLocaleTest, DialogsStartInTheNearestFolderThatExists) {
    const QString missing = dir_.filePath(QStringLiteral("Documents/Studie"));
    struct Case {
        QString path;
        bool folder;
        QString start;
    };
    const Case cases[] = {
        {dir_.filePath(QStringLiteral("fall.sed")), false, dir_.filePath(QStringLiteral("fall.sed"))},
        {missing + QStringLiteral("/fall.sed"), false, dir_.filePath(QStringLiteral("fall.sed"))},
        {missing, true, dir_.path()},
        {dir_.path(), true, dir_.path()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::ExistingStart(c.path, c.folder), c.start) << c.path.toStdString();
    }
}

} // namespace
