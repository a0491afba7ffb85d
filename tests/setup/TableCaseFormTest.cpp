// The small form of "Tabelle öffnen": what it proposes, what it lets the examiner type, and that
// Abbrechen gives nothing back.
#include "setup/TableCaseForm.h"

#include "io/TableCase.h"
#include "platform/Screen.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

using namespace korva;

namespace {

class TableCaseFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::SetScreenSizeOverride(QSize(1024, 768));
        platform::SetTodayOverride(QStringLiteral("15.12.2024"));
    }
    void TearDown() override {
        platform::SetTodayOverride(std::nullopt);
        platform::SetScreenSizeOverride(std::nullopt);
    }

    // Asks as "Tabelle öffnen" does; `inside` plays the examiner while the form is open.
    bool Ask(const QString& proposed, const std::function<void()>& inside) {
        QTimer::singleShot(0, [&] {
            EXPECT_EQ(QApplication::activeModalWidget(), &form_);
            inside();
            if (form_.isVisible()) { // the examiner did not close it: a failure above
                form_.reject();
            }
        });
        return form_.Ask(QStringLiteral("daten.csv"), 13, 12, proposed, participant_);
    }

    TTableCaseForm form_;
    io::Participant participant_{QStringLiteral("vorher"), QStringLiteral("vorher"), QStringLiteral("vorher")};
};

TEST_F(TableCaseFormTest, ProposesTheNameAndTodayAndTakesWhatIsTyped) {
    const bool ok = Ask(QStringLiteral("Anna Beispiel"), [this] {
        EXPECT_EQ(form_.windowTitle(), "SD - Tabelle öffnen");
        EXPECT_EQ(form_.TableLabel->text(), "Die Tabelle „daten.csv“ hat 13 Skalen und 12 Begriffe. Wessen Antworten "
                                            "sind es?");
        EXPECT_EQ(form_.NameEdit->text(), "Anna Beispiel");
        EXPECT_EQ(form_.gebdatEdit->text(), "");
        EXPECT_EQ(form_.TestdatEdit->text(), "15.12.2024");
        EXPECT_EQ(form_.focusWidget(), form_.NameEdit);
        // Typing replaces the proposed name, which is selected.
        QTest::keyClicks(form_.NameEdit, QStringLiteral("Bernd Muster"));
        QTest::keyClicks(form_.gebdatEdit, QStringLiteral("01.02.1990"));
        QTest::mouseClick(form_.OkButton, Qt::LeftButton);
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(participant_.name, "Bernd Muster");
    EXPECT_EQ(participant_.birthDate, "01.02.1990");
    EXPECT_EQ(participant_.testDate, "15.12.2024");
}

TEST_F(TableCaseFormTest, TypingStopsAtTheLimitsOfTheNewCaseForm) {
    // A proposed name longer than the field allows is shown whole; typed text stops at the limit.
    const QString longName(45, QLatin1Char('L'));
    const bool ok = Ask(longName, [this, &longName] {
        EXPECT_EQ(form_.NameEdit->text(), longName);
        form_.NameEdit->clear();
        QTest::keyClicks(form_.NameEdit, QString(46, QLatin1Char('N')));
        form_.TestdatEdit->clear();
        QTest::keyClicks(form_.TestdatEdit, QStringLiteral("15.12.2024 10:00"));
        QTest::keyClicks(form_.gebdatEdit, QStringLiteral("1. Februar 1990"));
        QTest::mouseClick(form_.OkButton, Qt::LeftButton);
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(participant_.name, QString(45, QLatin1Char('N'))); // as long as the proposal, no longer
    EXPECT_EQ(participant_.testDate, "15.12.2024");
    EXPECT_EQ(participant_.birthDate, "1. Februar");

    // The next showing starts from the limits again.
    Ask(QStringLiteral("Kurz"), [this] {
        form_.NameEdit->clear();
        QTest::keyClicks(form_.NameEdit, QString(45, QLatin1Char('N')));
        QTest::mouseClick(form_.OkButton, Qt::LeftButton);
    });
    EXPECT_EQ(participant_.name, QString(40, QLatin1Char('N')));
}

TEST_F(TableCaseFormTest, AbbrechenGivesNothingBack) {
    const bool ok = Ask(QStringLiteral("Anna"), [this] {
        QTest::keyClicks(form_.NameEdit, QStringLiteral("Bernd"));
        QTest::mouseClick(form_.AbbrechenButton, Qt::LeftButton);
    });
    EXPECT_FALSE(ok);
    EXPECT_EQ(participant_.name, "vorher");
    EXPECT_EQ(participant_.birthDate, "vorher");
    EXPECT_EQ(participant_.testDate, "vorher");
}

// As in any desktop dialog: Enter in a field takes the data, Escape leaves everything as it was.
TEST_F(TableCaseFormTest, EnterTakesTheDataAndEscapeCancels) {
    struct Key {
        Qt::Key key;
        bool taken;
    };
    for (const Key& k : {Key{Qt::Key_Return, true}, Key{Qt::Key_Enter, true}, Key{Qt::Key_Escape, false}}) {
        participant_ = {QStringLiteral("vorher"), QStringLiteral("vorher"), QStringLiteral("vorher")};
        const bool ok = Ask(QStringLiteral("Anna"), [this, &k] {
            QTest::keyClicks(form_.gebdatEdit, QStringLiteral("01.02.1990"));
            QTest::keyClick(form_.gebdatEdit, k.key);
            EXPECT_FALSE(form_.isVisible()) << "key " << k.key;
        });
        EXPECT_EQ(ok, k.taken) << "key " << k.key;
        EXPECT_EQ(participant_.birthDate, k.taken ? QStringLiteral("01.02.1990") : QStringLiteral("vorher"));
    }
}

} // namespace
