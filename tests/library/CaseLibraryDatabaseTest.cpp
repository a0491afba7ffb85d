// The case library over a PostgreSQL database (the private server of the test run): what it lists,
// how it follows changes made by other programs, and opening and deleting a case that another program
// may hold.
#include "library/CaseLibraryForm.h"

#include "store/CaseStore.h"

#include "CaseFixtures.h"
#include "GuiTest.h"
#include "TestDatabase.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTest>

using namespace korva;
using library::CaseLibraryForm;
using platform::MessageButton;

namespace {

// Two scales times three concepts make six answers, so answered = 6 gives a complete case and
// answered = 2 the "2 von 6 Antworten" that the tests read. The rating formula is fixed and its
// remainder by 101 stays within 0 to 100, so two calls with the same arguments build the same
// case.
responce Case(const QString& name, int answered) {
    responce r = test::BuildCase(
        {QStringLiteral("gut-schlecht"), QStringLiteral("warm-kalt")},
        {QStringLiteral("ICH"), QStringLiteral("VATER"), QStringLiteral("MUTTER")},
        [](int i, int j) { return (i * 7 + j * 13) % 101; }, answered);
    r.Name = name.toStdString();
    r.BirthDate = "05.03.1990";
    r.TestDate = "01.02.2026";
    return r;
}

// Two parties share one database here: other_ changes it directly through a store, while the form
// under test has to notice or respect those changes. The fixture never deletes form, it only
// points at the installed one.
class CaseLibraryDatabaseTest : public test::GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        QStandardPaths::setTestModeEnabled(true);
        QString error;
        // Opened and filled before the form gets the same address below, so both cases are there
        // at its first reading. A fatal failure here keeps the test body from running.
        other_ = store::OpenStore(database_.Uri(), error); // another program on the same database
        ASSERT_TRUE(other_) << error.toStdString();
        for (const auto& [key, name, answered] :
             {std::tuple{"anna.sed", "Anna Berg", 6}, std::tuple{"bernd.sed", "Bernd Ahrens", 2}}) {
            ASSERT_EQ(other_->Import(QString::fromLatin1(key), Case(QString::fromLatin1(name), answered), {}, error),
                      store::ImportStatus::Stored)
                << error.toStdString();
        }
        form = &Install(caseLibraryForm);
        // The lambda reads openCase_ at each call, so a test may change it after SetUp.
        form->SetOpenCaseFile([this] { return openCase_; });
        form->SetFolder(database_.Uri());
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    }

    // Takes the rows from top to bottom without sorting them, so comparing the result with a list
    // checks the order as well as the names.
    QStringList Names() const {
        QStringList names;
        for (int row = 0; row < form->Grid->rowCount(); ++row) {
            names << form->Grid->item(row, CaseLibraryForm::NameColumn)->text();
        }
        return names;
    }

    // Finds the row by its key, because row numbers shift when cases come and go. An unknown key
    // leaves nothing selected.
    void Select(const QString& key) {
        form->Grid->clearSelection();
        for (int row = 0; row < form->Grid->rowCount(); ++row) {
            if (form->CaseAt(row).path == key) {
                form->Grid->selectRow(row);
            }
        }
    }

    // Declared before other_ and therefore destroyed after it: the store is gone before its
    // database is.
    test::TestDatabase database_;
    std::unique_ptr<store::CaseStore> other_;
    QString openCase_;
    CaseLibraryForm* form = nullptr;
};

TEST_F(CaseLibraryDatabaseTest, ListsTheCasesOfTheDatabaseAndFollowsWhatOthersChange) {
    EXPECT_TRUE(form->OnDatabase());
    EXPECT_EQ(form->FolderCaption->text(), QStringLiteral("Datenbank:"));
    // The label tells where the cases are, but must not show the password part of a connection
    // address.
    EXPECT_FALSE(form->FolderLabel->text().contains(QStringLiteral("password")));
    ASSERT_EQ(Names(), QStringList({"Anna Berg", "Bernd Ahrens"}));
    EXPECT_EQ(form->Grid->item(0, CaseLibraryForm::StateColumn)->text(), QStringLiteral("vollständig"));
    EXPECT_EQ(form->Grid->item(1, CaseLibraryForm::StateColumn)->text(), QStringLiteral("2 von 6 Antworten"));
    EXPECT_EQ(form->Grid->item(0, CaseLibraryForm::FileColumn)->text(), QStringLiteral("anna.sed"));
    ASSERT_TRUE(form->Watching());

    // Another program adds a case, answers one and removes one: the list follows, without polling.
    QString error;
    ASSERT_EQ(other_->Import(QStringLiteral("clara.sed"), Case(QStringLiteral("Clara Anders"), 0), {}, error),
              store::ImportStatus::Stored);
    // qWaitFor keeps the event loop running, so the form can react meanwhile. It returns as soon
    // as the condition holds and gives up after ten seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return form->Grid->rowCount() == 3; }, 10000));
    EXPECT_EQ(form->CountLabel->text(), QStringLiteral("3 Fälle"));
    // The next open item is worked out from a local case built like the stored one, with the same
    // two answers. The store takes the answer for that item, which makes three of six.
    const store::NextItem next = store::NextOf(Case(QStringLiteral("Bernd Ahrens"), 2));
    const store::AppendResult stored =
        other_->AppendAnswer(QStringLiteral("bernd.sed"), {next.Concept, next.Scale, 50, {}, "x1"});
    ASSERT_EQ(stored.status, store::AppendResult::Status::Stored) << stored.Message.toStdString();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            // Searched by key on each try, since the list may have been filled anew in between.
            // While the row is missing the result is false and the wait goes on.
            for (int row = 0; row < form->Grid->rowCount(); ++row) {
                if (form->CaseAt(row).path == "bernd.sed") {
                    return form->Grid->item(row, CaseLibraryForm::StateColumn)->text() == "3 von 6 Antworten";
                }
            }
            return false;
        },
        10000));
    ASSERT_TRUE(other_->Remove(QStringLiteral("anna.sed"), error)) << error.toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return Names() == QStringList({"Bernd Ahrens", "Clara Anders"}); }, 10000));

    // Closed, it follows nothing.
    form->close();
    EXPECT_FALSE(form->Watching());
}

TEST_F(CaseLibraryDatabaseTest, OpensOrDeletesACaseOnlyWhileNoOtherProgramHoldsIt) {
    QSignalSpy opened(form, &CaseLibraryForm::openStoredCaseRequested);
    QString refusal;
    // The lease belongs to the other store and lasts as long as this pointer: both refusals below
    // depend on it, until held.reset() gives it up.
    std::unique_ptr<store::CaseLease> held = other_->Lease(QStringLiteral("bernd.sed"), refusal);
    ASSERT_TRUE(held) << refusal.toStdString();

    Select(QStringLiteral("bernd.sed"));
    form->OpenSelected();
    ASSERT_EQ(responder.messages.size(), 1);
    EXPECT_TRUE(responder.messages[0].text.contains(QStringLiteral("in einem anderen laufenden Korva geöffnet")))
        << responder.messages[0].text.toStdString();
    EXPECT_EQ(opened.count(), 0);
    EXPECT_TRUE(form->isVisible());

    // Deleting it is refused by the database too, after the question.
    responder.messages.clear();
    Select(QStringLiteral("bernd.sed"));
    form->DeleteSelected();
    // The first message is the question, the second the refusal. The list still has both cases
    // afterwards.
    ASSERT_EQ(responder.messages.size(), 2);
    EXPECT_TRUE(responder.messages[0].text.contains(QStringLiteral("aus der Datenbank entfernt")));
    EXPECT_TRUE(responder.messages[1].text.contains(QStringLiteral("wird nicht gelöscht")));
    EXPECT_EQ(Names().size(), 2);

    // Given up there: it opens, and comparing a database's cases is left to `korva store copy`.
    held.reset();
    responder.messages.clear();
    Select(QStringLiteral("bernd.sed"));
    form->OpenSelected();
    EXPECT_TRUE(responder.messages.isEmpty());
    // The spy was never cleared, so a count of one also proves that the refused attempt sent no
    // signal. The signal carries the case's key in the database.
    ASSERT_EQ(opened.count(), 1);
    EXPECT_EQ(opened[0][0].toString(), QStringLiteral("bernd.sed"));
    EXPECT_FALSE(form->isVisible());

    // Opening the case has hidden the form, so it is shown again for the remaining steps.
    form->show();
    form->Grid->selectAll();
    EXPECT_FALSE(form->CompareButton->isEnabled());
    // Deleted after Ja; a Nein leaves it.
    responder.messages.clear();
    responder.answers = {MessageButton::No};
    Select(QStringLiteral("anna.sed"));
    form->DeleteSelected();
    EXPECT_EQ(Names().size(), 2);
    responder.answers = {MessageButton::Yes};
    Select(QStringLiteral("anna.sed"));
    form->DeleteSelected();
    EXPECT_EQ(Names(), QStringList({"Bernd Ahrens"}));
    responce gone;
    // Read returns a value when it fails, so a value is expected for the removed key. Asking
    // through the other store shows that the case has left the database and not just the form's
    // list.
    EXPECT_TRUE(other_->Read(QStringLiteral("anna.sed"), gone).has_value());
}

} // namespace
