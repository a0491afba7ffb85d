// The case library: what it lists of a folder (a broken file among good ones included), sorting and
// the filter, opening and comparing by signal, and deleting a case with its lock.
#include "library/CaseLibraryForm.h"

#include "io/CaseLock.h"
#include "store/FolderStore.h"
#include "store/Invitations.h"

#include "CaseFixtures.h"
#include "GuiTest.h"
#include "LockHolderProcess.h"

#include <QFile>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace korva;
using library::CaseLibraryForm;
using platform::MessageButton;

namespace {

responce Case(const QString& name, const QString& birth, const QString& test, int scales, int concepts,
              int answered = -1) {
    QStringList s;
    for (int k = 1; k <= scales; ++k) {
        s << QStringLiteral("gut%1-schlecht%1").arg(k);
    }
    QStringList c;
    for (int k = 1; k <= concepts; ++k) {
        c << QStringLiteral("Begriff %1").arg(k);
    }
    responce r = test::BuildCase(
        s, c, [](int i, int j) { return (i * 7 + j * 13) % 101; }, answered < 0 ? scales * concepts : answered);
    r.Name = name.toStdString();
    r.BirthDate = birth.toStdString();
    r.TestDate = test.toStdString();
    return r;
}

class CaseLibraryTest : public test::GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        QStandardPaths::setTestModeEnabled(true);
        ASSERT_TRUE(dir_.isValid());
        const QDir d(dir_.path());
        anna = test::WriteCase(
            d, QStringLiteral("a.sed"),
            Case(QStringLiteral("Anna Berg"), QStringLiteral("05.03.1990"), QStringLiteral("01.02.2026"), 10, 3));
        bernd = test::WriteCase(
            d, QStringLiteral("b.sed"),
            Case(QStringLiteral("Bernd Ahrens"), QStringLiteral("12.01.1985"), QStringLiteral("15.11.2025"), 2, 3));
        clara = test::WriteCase(
            d, QStringLiteral("c.sed"),
            Case(QStringLiteral("Clara Anders"), QStringLiteral("unbekannt"), QStringLiteral("03.03.2026"), 10, 3, 7));
        broken = d.filePath(QStringLiteral("d.sed"));
        QFile f(broken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("{ kein Fall");
        f.close();
        form = &Install(caseLibraryForm);
        form->SetFolder(dir_.path());
    }

    // The names of the rows shown, from top to bottom (a file that cannot be read: its file name).
    QStringList Shown() const {
        QStringList names;
        for (int row = 0; row < form->Grid->rowCount(); ++row) {
            if (!form->Grid->isRowHidden(row)) {
                const study::ListedCase& c = form->CaseAt(row);
                names << (c.readable() ? c.name : c.fileName);
            }
        }
        return names;
    }

    int RowOf(const QString& path) const {
        for (int row = 0; row < form->Grid->rowCount(); ++row) {
            if (form->CaseAt(row).path == path) {
                return row;
            }
        }
        return -1;
    }

    void Select(const QStringList& paths) {
        form->Grid->clearSelection();
        for (const QString& path : paths) {
            const int row = RowOf(path);
            form->Grid->selectionModel()->select(form->Grid->model()->index(row, 0),
                                                 QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }

    QStringList SelectedPaths() const { return form->SelectedPaths(); }
    QString Cell(const QString& path, int column) const { return form->Grid->item(RowOf(path), column)->text(); }

    QTemporaryDir dir_;
    QString anna, bernd, clara, broken;
    CaseLibraryForm* form = nullptr;
};

TEST_F(CaseLibraryTest, ListsEveryFileWithWhatIsInsideAndABrokenOneWithItsReason) {
    ASSERT_EQ(form->Grid->rowCount(), 4);
    EXPECT_EQ(form->CountLabel->text(), QStringLiteral("4 Fälle"));
    EXPECT_EQ(Cell(anna, CaseLibraryForm::NameColumn), QStringLiteral("Anna Berg"));
    EXPECT_EQ(Cell(anna, CaseLibraryForm::BirthColumn), QStringLiteral("05.03.1990"));
    EXPECT_EQ(Cell(anna, CaseLibraryForm::TestColumn), QStringLiteral("01.02.2026"));
    EXPECT_EQ(Cell(anna, CaseLibraryForm::SizeColumn), QStringLiteral("10 × 3"));
    EXPECT_EQ(Cell(anna, CaseLibraryForm::StateColumn), QStringLiteral("vollständig"));
    EXPECT_EQ(Cell(anna, CaseLibraryForm::FileColumn), QStringLiteral("a.sed"));
    EXPECT_FALSE(Cell(anna, CaseLibraryForm::ChangeColumn).isEmpty());
    EXPECT_EQ(Cell(clara, CaseLibraryForm::StateColumn), QStringLiteral("7 von 30 Antworten"));

    // The broken file stays, with the reader's reason in the row and whole in the tooltip.
    const study::ListedCase& bad = form->CaseAt(RowOf(broken));
    ASSERT_FALSE(bad.readable());
    const QTableWidgetItem* state = form->Grid->item(RowOf(broken), CaseLibraryForm::StateColumn);
    EXPECT_TRUE(state->text().startsWith(QStringLiteral("nicht lesbar: ")));
    EXPECT_TRUE(state->text().contains(bad.error.section(QLatin1Char('\n'), 0, 0)));
    EXPECT_EQ(state->toolTip(), bad.error);
    EXPECT_EQ(Cell(broken, CaseLibraryForm::FileColumn), QStringLiteral("d.sed"));

    // Another folder, picked in a folder dialog that starts at the one shown; kept for the run.
    QTemporaryDir other;
    responder.paths.push_back(other.path());
    form->FolderButton->click();
    ASSERT_EQ(responder.files.size(), 1);
    EXPECT_TRUE(responder.files.front().folder);
    EXPECT_EQ(responder.files.front().suggested, dir_.path());
    EXPECT_EQ(form->Folder(), other.path());
    EXPECT_EQ(form->Grid->rowCount(), 0);
    EXPECT_EQ(form->CountLabel->text(), QStringLiteral("0 Fälle"));
}

TEST_F(CaseLibraryTest, SortsDatesAsDatesAndCountsAsNumbers) {
    const QString b = QStringLiteral("Bernd Ahrens");
    const QString a = QStringLiteral("Anna Berg");
    const QString c = QStringLiteral("Clara Anders");
    const QString d = QStringLiteral("d.sed");
    struct Row {
        int column;
        QStringList ascending; // the first rows in ascending order; equal keys follow unchecked
    };
    const Row rows[] = {
        {CaseLibraryForm::NameColumn, {d, a, b, c}}, // the broken file has no name: first
        // 1985 before 1990, though "12." follows "05." as text; texts that are no dates after the dates.
        {CaseLibraryForm::BirthColumn, {b, a}},
        {CaseLibraryForm::TestColumn, {b, a, c, d}},
        // 2 × 3 before 10 × 3, though "10" precedes "2" as text.
        {CaseLibraryForm::SizeColumn, {d, b}},
        // Unreadable, then by the share answered; the two complete cases tie.
        {CaseLibraryForm::StateColumn, {d, c}},
        {CaseLibraryForm::FileColumn, {a, b, c, d}},
    };
    for (const Row& row : rows) {
        form->Grid->sortByColumn(row.column, Qt::AscendingOrder);
        EXPECT_EQ(Shown().mid(0, row.ascending.size()), row.ascending) << "column " << row.column;
        form->Grid->sortByColumn(row.column, Qt::DescendingOrder);
        EXPECT_EQ(Shown().back(), row.ascending.front()) << "column " << row.column;
    }
}

// Under the C locale of the test: names as German users order them, and a date typed without leading
// zeros still a date.
TEST_F(CaseLibraryTest, NamesInGermanOrderAndDatesWithoutLeadingZerosAsDates) {
    const QDir d(dir_.path());
    test::WriteCase(d, QStringLiteral("z.sed"),
                    Case(QStringLiteral("Zander"), QStringLiteral("1.1.1990"), QStringLiteral("15.06.2025"), 3, 2));
    test::WriteCase(d, QStringLiteral("o.sed"),
                    Case(QStringLiteral("Özdemir"), QStringLiteral("31.12.1989"), QStringLiteral("2.3.2025"), 3, 2));
    test::WriteCase(d, QStringLiteral("e.sed"),
                    Case(QStringLiteral("eva Ulm"), QStringLiteral("01.01.1990"), QStringLiteral("01.01.2026"), 3, 2));
    form->Refresh();
    form->Grid->sortByColumn(CaseLibraryForm::NameColumn, Qt::AscendingOrder);
    EXPECT_EQ(Shown(),
              (QStringList{"d.sed", "Anna Berg", "Bernd Ahrens", "Clara Anders", "eva Ulm", "Özdemir", "Zander"}));
    form->Grid->sortByColumn(CaseLibraryForm::TestColumn, Qt::AscendingOrder);
    EXPECT_EQ(Shown().mid(0, 3), (QStringList{"Özdemir", "Zander", "Bernd Ahrens"}));
    form->Grid->sortByColumn(CaseLibraryForm::BirthColumn, Qt::AscendingOrder);
    EXPECT_EQ(Shown().mid(0, 3), (QStringList{"Bernd Ahrens", "Özdemir", "Zander"}));
}

TEST_F(CaseLibraryTest, TheFilterNarrowsByNameAndTheCountSaysSo) {
    QTest::keyClicks(form->FilterEdit, QStringLiteral("and"));
    EXPECT_EQ(Shown(), (QStringList{QStringLiteral("Clara Anders")}));
    EXPECT_EQ(form->CountLabel->text(), QStringLiteral("1 von 4 Fällen"));
    form->FilterEdit->setText(QStringLiteral("AN")); // any letter case
    form->Grid->sortByColumn(CaseLibraryForm::NameColumn, Qt::AscendingOrder);
    EXPECT_EQ(Shown(), (QStringList{QStringLiteral("Anna Berg"), QStringLiteral("Clara Anders")}));
    // A selection hidden by the filter is not acted on.
    Select({anna, bernd});
    form->FilterEdit->setText(QStringLiteral("Anna"));
    EXPECT_EQ(form->SelectedPaths(), QStringList{anna});
    form->FilterEdit->clear();
    EXPECT_EQ(form->CountLabel->text(), QStringLiteral("4 Fälle"));
}

TEST_F(CaseLibraryTest, DoubleClickAndEnterAskForTheCaseToBeOpened) {
    QSignalSpy opened(form, &CaseLibraryForm::openCaseRequested);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    Select({bernd});
    const int row = RowOf(bernd);
    const QRect cell = form->Grid->visualItemRect(form->Grid->item(row, CaseLibraryForm::FileColumn));
    // A double click comes after the press of its first click.
    QTest::mouseClick(form->Grid->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(form->Grid->viewport(), Qt::LeftButton, {}, cell.center());
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.at(0).at(0).toString(), bernd);
    EXPECT_FALSE(form->isVisible()); // the case opens in front of the main window

    form->show();
    Select({clara}); // an interrupted case opens too: it is continued
    QTest::keyClick(form->Grid, Qt::Key_Return);
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened.at(1).at(0).toString(), clara);
}

// Enter in the name filter opens the one case chosen, as the default button; Escape closes the window.
TEST_F(CaseLibraryTest, EnterInTheFilterOpensAndEscapeCloses) {
    QSignalSpy opened(form, &CaseLibraryForm::openCaseRequested);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    QTest::keyClicks(form->FilterEdit, QStringLiteral("Bernd"));
    Select({bernd});
    QTest::keyClick(form->FilterEdit, Qt::Key_Return);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.at(0).at(0).toString(), bernd);
    EXPECT_FALSE(form->isVisible());

    for (QWidget* focus : std::initializer_list<QWidget*>{form->Grid, form->FilterEdit}) {
        form->show();
        focus->setFocus();
        QTest::keyClick(focus, Qt::Key_Escape);
        EXPECT_FALSE(form->isVisible()) << focus->metaObject()->className();
    }
    EXPECT_EQ(opened.size(), 1);
    EXPECT_TRUE(responder.messages.isEmpty());
}

// A file that cannot be opened is reported in front of the library, which stays for the next choice.
TEST_F(CaseLibraryTest, ACaseThatCannotBeOpenedIsReportedAndTheLibraryStays) {
    QSignalSpy opened(form, &CaseLibraryForm::openCaseRequested);
    form->show();
    // Broken when listed, and one broken since it was listed.
    Select({broken});
    form->OpenSelected();
    QFile f(anna);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("{}");
    f.close();
    Select({anna});
    form->OpenButton->click();
    EXPECT_EQ(opened.size(), 0);
    EXPECT_TRUE(form->isVisible());
    ASSERT_EQ(responder.messages.size(), 2);
    for (const platform::MessageRequest& m : responder.messages) {
        EXPECT_EQ(m.type, platform::MessageType::Warning);
    }
    EXPECT_TRUE(responder.messages[0].text.contains(QStringLiteral("d.sed")));
    EXPECT_TRUE(responder.messages[1].text.contains(QStringLiteral("a.sed")));
    EXPECT_FALSE(form->CaseAt(RowOf(anna)).readable()); // the list shows what the file holds now
}

TEST_F(CaseLibraryTest, ComparingNeedsTwoOrMoreCompleteCases) {
    const QString other = test::WriteCase(QDir(dir_.path()), QStringLiteral("e.sed"),
                                          Case(QStringLiteral("Eva"), {}, QStringLiteral("02.02.2026"), 10, 3));
    form->Refresh();
    struct Selection {
        QStringList paths;
        bool compare;
    };
    const Selection selections[] = {
        {{anna}, false},
        {{anna, other}, true},
        {{anna, bernd, other}, true}, // different scales are the comparison's to name
        {{anna, clara}, false},       // interrupted
        {{anna, broken}, false},      // cannot be read
        {{}, false},
    };
    QSignalSpy compared(form, &CaseLibraryForm::compareRequested);
    for (const Selection& s : selections) {
        Select(s.paths);
        EXPECT_EQ(form->CompareButton->isEnabled(), s.compare) << s.paths.join(QLatin1Char(' ')).toStdString();
        form->CompareButton->click();
    }
    ASSERT_EQ(compared.size(), 2);
    QStringList second = compared.at(1).at(0).toStringList();
    std::sort(second.begin(), second.end());
    EXPECT_EQ(second, (QStringList{anna, bernd, other}));
}

TEST_F(CaseLibraryTest, DeletesTheCaseAndItsLockAfterAQuestionWhoseDefaultIsNo) {
    // A lock left behind by a program that crashed.
    {
        test::LockHolder crashed(anna);
        ASSERT_TRUE(crashed.Holds());
        crashed.Kill();
    }
    ASSERT_TRUE(QFile::exists(io::CaseLockPath(anna)));

    Select({anna});
    responder.answers.push_back(MessageButton::No);
    form->DeleteButton->click();
    ASSERT_EQ(responder.messages.size(), 1);
    const platform::MessageRequest& question = responder.messages.front();
    EXPECT_TRUE(question.text.contains(QStringLiteral("„Anna Berg“")));
    EXPECT_TRUE(question.text.contains(QStringLiteral("„a.sed“")));
    EXPECT_EQ(question.buttons, platform::ButtonsYesNo);
    EXPECT_TRUE(question.noByDefault);
    EXPECT_TRUE(QFile::exists(anna));

    responder.answers.push_back(MessageButton::Yes);
    form->DeleteButton->click();
    EXPECT_FALSE(QFile::exists(anna));
    EXPECT_FALSE(QFile::exists(io::CaseLockPath(anna)));
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden).size(), 3); // nothing else left or added
    EXPECT_EQ(RowOf(anna), -1);
    EXPECT_EQ(form->CountLabel->text(), QStringLiteral("3 Fälle"));
}

// Refused with the reason and without a question: a case another running program holds, and the case
// open in this one, whose next save would bring the file back.
TEST_F(CaseLibraryTest, ACaseLockedElsewhereOrOpenHereIsNotDeleted) {
    test::LockHolder holder(bernd);
    ASSERT_TRUE(holder.Holds());
    form->SetOpenCaseFile([this] { return anna; });
    for (const auto& [path, reason] : {std::pair{bernd, QStringLiteral("nicht gelöscht")},
                                       std::pair{anna, QStringLiteral("in diesem Programm geöffnet")}}) {
        responder.messages.clear();
        Select({path});
        form->DeleteButton->click();
        ASSERT_EQ(responder.messages.size(), 1);
        EXPECT_EQ(responder.messages.front().type, platform::MessageType::Warning);
        const QString text = responder.messages.front().text;
        EXPECT_TRUE(text.contains(reason)) << text.toStdString();
        // It says that the case is not deleted, not what a save would do, and the lock's path stands
        // whole on a line of its own.
        EXPECT_FALSE(text.contains(QStringLiteral("ersetzt"))) << text.toStdString();
        if (path == bernd) {
            EXPECT_TRUE(text.split(QLatin1Char('\n'))
                            .contains(QStringLiteral("„%1“.").arg(QDir::toNativeSeparators(io::CaseLockPath(bernd)))))
                << text.toStdString();
        }
        EXPECT_TRUE(QFile::exists(path));
    }
    EXPECT_TRUE(QFile::exists(io::CaseLockPath(bernd)));
}

// Shown, the library follows its folder: an invitation appears, and its progress moves on with every
// answer from the browser, without a command; closed, it follows nothing.
TEST_F(CaseLibraryTest, ShowsInvitationsAndTheirProgressAsParticipantsAnswer) {
    form->show();
    ASSERT_TRUE(form->Watching());
    store::FolderStore cases(dir_.path());
    QStringList links;
    QString error;
    ASSERT_TRUE(store::CreateInvitations(
        cases, Case(QStringLiteral("Dora Ernst"), QString(), QStringLiteral("01.03.2026"), 3, 2, 0), 1,
        store::DefaultBaseUrl(), links, error))
        << error.toStdString();
    const QString key =
        cases.FindByTokenHash(store::TokenHash(links[0].section('/', -1).toLatin1())).value_or(QString());
    const QString dora = QDir(dir_.path()).filePath(key);
    const auto stateOf = [this, &dora] {
        const int row = RowOf(dora);
        return row < 0 ? QString() : Cell(dora, CaseLibraryForm::StateColumn);
    };
    const auto waitFor = [&stateOf](const QString& state) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return stateOf() == state; }, 5000))
            << "wanted " << state.toStdString() << ", shown " << stateOf().toStdString();
    };
    waitFor(QStringLiteral("eingeladen: 0 von 6 Antworten"));
    EXPECT_EQ(form->CountLabel->text(), QStringLiteral("5 Fälle"));
    Select({clara});
    ASSERT_EQ(cases.AppendAnswer(key, {1, 1, 40, 900, "a"}).status, store::AppendResult::Status::Stored);
    waitFor(QStringLiteral("in Bearbeitung: 1 von 6 Antworten"));
    EXPECT_EQ(SelectedPaths(), QStringList{clara}) << "the examiner's choice stays";
    for (int k = 1; k < 6; ++k) {
        ASSERT_EQ(cases.AppendAnswer(key, {k / 3 + 1, k % 3 + 1, 40, 900, std::to_string(k)}).status,
                  store::AppendResult::Status::Stored);
    }
    waitFor(QStringLiteral("vollständig"));

    form->close();
    EXPECT_FALSE(form->Watching());
}

// An invitation still answered in a browser is not opened here: the library says why and stays; asked
// to delete it, it says that its link then leads nowhere.
TEST_F(CaseLibraryTest, AnInvitationStillAnsweredIsNotOpenedAndItsDeletionSaysSo) {
    const QString online =
        test::WriteInvitation(QDir(dir_.path()), QStringLiteral("e.sed"),
                              Case(QStringLiteral("Emil Falk"), QString(), QStringLiteral("02.03.2026"), 3, 2, 2));
    form->Refresh();
    EXPECT_EQ(Cell(online, CaseLibraryForm::StateColumn), QStringLiteral("in Bearbeitung: 2 von 6 Antworten"));
    QSignalSpy opened(form, &CaseLibraryForm::openCaseRequested);
    form->show();
    Select({online});
    form->OpenButton->click();
    EXPECT_EQ(opened.count(), 0);
    ASSERT_EQ(responder.messages.size(), 1);
    EXPECT_TRUE(responder.messages[0].text.startsWith(
        QStringLiteral("Der Fall „e.sed“ ist eine Einladung, im Browser zu antworten, und noch nicht vollständig")))
        << responder.messages[0].text.toStdString();
    EXPECT_TRUE(form->isVisible());

    responder.messages.clear();
    responder.answers.push_back(MessageButton::No);
    Select({online});
    form->DeleteButton->click();
    ASSERT_EQ(responder.messages.size(), 1);
    EXPECT_TRUE(responder.messages[0].text.contains(QStringLiteral("Ihr Link führt danach ins Leere")));
    EXPECT_TRUE(QFile::exists(online));
}

} // namespace

namespace {

// The library on a 1024 x 768 screen.
class SmallScreenLibraryTest : public test::GuiTest {
protected:
    SmallScreenLibraryTest() : GuiTest(QSize(1024, 768)) {}
    void SetUp() override {
        GuiTest::SetUp();
        QStandardPaths::setTestModeEnabled(true);
        ASSERT_TRUE(dir_.isValid());
        form = &Install(caseLibraryForm);
    }

    // Whether the column lies wholly inside the list's visible width.
    bool OnScreen(int column) const {
        return form->Grid->columnViewportPosition(column) >= 0 &&
               form->Grid->columnViewportPosition(column) + form->Grid->columnWidth(column) <=
                   form->Grid->viewport()->width();
    }

    std::vector<int> Widths() const {
        std::vector<int> widths;
        for (int column = 0; column < CaseLibraryForm::Columns; ++column) {
            widths.push_back(form->Grid->columnWidth(column));
        }
        return widths;
    }

    QTemporaryDir dir_;
    CaseLibraryForm* form = nullptr;
};

TEST_F(SmallScreenLibraryTest, EveryColumnStaysOnScreenAndKeepsItsWidth) {
    // An empty folder: no scroll bar across.
    QTemporaryDir empty;
    form->SetFolder(empty.path());
    form->show();
    ASSERT_EQ(form->width(), 1024);
    EXPECT_FALSE(form->Grid->horizontalScrollBar()->isVisible());

    // Chosen in the folder dialog: a folder with a long name, a file named the older way and a file
    // whose long reason fills the state column.
    const QDir d(dir_.path());
    const QString named = test::WriteCase(d, QStringLiteral("03_04_2025_Anna_Beispiel_Musterfrau_20250403-101512.sed"),
                                          Case(QStringLiteral("Anna Beispiel-Musterfrau von Hohenstein"),
                                               QStringLiteral("03.04.1990"), QStringLiteral("03.04.2025"), 13, 13));
    QFile broken(d.filePath(QStringLiteral("2025-04-03_1015_K7F3.sed")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("{\"format\": \"korva-case\", \"version\": 1, \"name\": \"x\", \"scales\": [\"a-b\"]}");
    broken.close();
    responder.paths.push_back(dir_.path());
    form->FolderButton->click();
    ASSERT_EQ(form->Grid->rowCount(), 2);
    for (int column = 0; column < CaseLibraryForm::Columns; ++column) {
        EXPECT_TRUE(OnScreen(column)) << "column " << column;
    }
    EXPECT_FALSE(form->Grid->horizontalScrollBar()->isVisible());
    // The file names whole, as soon as the folder is shown.
    const QFontMetrics fm(form->Grid->font());
    EXPECT_GE(form->Grid->columnWidth(CaseLibraryForm::FileColumn), fm.horizontalAdvance(QFileInfo(named).fileName()));

    // The same widths and heading font after a new reading, and when shown again.
    const std::vector<int> first = Widths();
    const QFont heading = form->Grid->horizontalHeader()->font();
    form->Refresh();
    EXPECT_EQ(Widths(), first);
    form->hide();
    form->show();
    EXPECT_EQ(Widths(), first);
    EXPECT_EQ(form->Grid->horizontalHeader()->font(), heading);
    EXPECT_EQ(heading.family(), form->Grid->font().family());
}

} // namespace
