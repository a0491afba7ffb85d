/*
 * Exercises what the program asks of its surroundings: boxes and file dialogs, screen size, date,
 * clock, taskbar, modal forms, printing and long work. With a RecordingResponder in scope, dialogs
 * are answered from its lists and no window opens. Without one a real box opens and blocks its
 * caller, so a timer started beforehand acts from inside the box's event loop. The overrides and
 * the printer factory outlive a single test, so each test that sets them puts them back at its
 * end.
 */
#include "RecordingResponder.h"
#include "platform/Dialogs.h"
#include "platform/Form.h"
#include "platform/LongWork.h"
#include "platform/Printer.h"
#include "platform/Screen.h"
#include "platform/Shell.h"

#include <QApplication>
#include <QDate>
#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

using namespace korva::platform;

TEST(Dialogs, ResponderRecordsBoxesAndAnswersThem) {
    RecordingResponder r;
    r.answers.push_back(MessageButton::No);
    EXPECT_EQ(ShowMessage(MessageType::Confirmation, "Frage?", ButtonsYesNo, Placement::Centred()), MessageButton::No);
    // The one queued answer went to the question above; with none left, a box that offers just Ok
    // is answered Ok.
    EXPECT_EQ(ShowMessage(MessageType::Information, "Hallo"), MessageButton::Ok);
    ASSERT_EQ(r.messages.size(), 2);
    EXPECT_EQ(r.messages[0].type, MessageType::Confirmation);
    EXPECT_EQ(r.messages[0].placement.kind, Placement::ScreenCentre);
    EXPECT_EQ(r.Texts(), QStringList({"Frage?", "Hallo"}));

    r.paths.push_back("/tmp/a.SKA");
    EXPECT_EQ(GetOpenFileName(nullptr, "SD - Skalen (*.SKA)|*.SKA"), "/tmp/a.SKA");
    // The open dialog took the only queued path, so this one finds none and returns an empty name.
    EXPECT_EQ(GetSaveFileName(nullptr, "Alle Dateien(*.*)|*.*"), QString()); // cancelled
    ASSERT_EQ(r.files.size(), 2);
    EXPECT_TRUE(r.files[1].save);
}

TEST(Dialogs, BarFiltersBecomeToolkitFiltersWithOnePatternListEach) {
    // The input alternates descriptions and patterns between bars. The pattern already in a
    // description gives way to the list built from the second half, stray blanks are trimmed, and
    // *.SED gains a lower-case twin because file names can be case-sensitive. *.* becomes a plain
    // *, which also matches names without a dot. The cases below add lists split at semicolons,
    // and a lower-case pattern that is not doubled.
    EXPECT_EQ(ToolkitFilters("SD - Dateien (*.SED)|*.SED| SD - Skalen (*.SKA)|*.SKA|Alle Dateien(*.*)|*.*"),
              QStringList({"SD - Dateien (*.SED *.sed)", "SD - Skalen (*.SKA *.ska)", "Alle Dateien (*)"}));
    EXPECT_EQ(ToolkitFilters("Alle Dateien(*.*)|*.*"), QStringList({"Alle Dateien (*)"}));
    EXPECT_EQ(ToolkitFilters("Listen|*.SKA;*.BEG"), QStringList({"Listen (*.SKA *.ska *.BEG *.beg)"}));
    EXPECT_EQ(ToolkitFilters("Tabellen (*.csv)|*.csv"), QStringList({"Tabellen (*.csv)"}));
}

// The date the program proposes and writes is German, whatever the locale (this test runs under C).
TEST(Screen, TodayIsWrittenTheGermanWay) {
    // Under a German locale the date would look right even if the code merely followed the locale,
    // and the test would prove nothing.
    ASSERT_NE(QLocale::system().language(), QLocale::German) << "meant to run under a C locale";
    const QString today = TodayShortDate();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d\\.\\d\\d\\.\\d{4}$")).match(today).hasMatch())
        << today.toStdString();
    EXPECT_EQ(QDate::fromString(today, QStringLiteral("dd.MM.yyyy")), QDate::currentDate());
}

TEST(Screen, OverridesForTests) {
    SetScreenSizeOverride(QSize(1920, 1080));
    EXPECT_EQ(ScreenWidth(), 1920);
    EXPECT_EQ(ScreenHeight(), 1080);
    SetScreenSizeOverride(std::nullopt);
    EXPECT_GT(ScreenWidth(), 0);

    SetTodayOverride(QString("15.12.26"));
    EXPECT_EQ(TodayShortDate(), "15.12.26");
    SetTodayOverride(std::nullopt);

    // A pause made 0 ms long is still counted. The count runs on across tests, so the difference
    // is compared and not the number itself.
    SetPauseOverride(0);
    const int before = PauseCount();
    Pause(500);
    EXPECT_EQ(PauseCount(), before + 1);
    SetPauseOverride(std::nullopt);
}

// The response times are differences of this clock: the real one measures a pause, the fake one
// stands still until set and moves on by each pause as asked, however short the pause was made.
TEST(Screen, MonotonicClockRealAndFake) {
    const qint64 start = MonotonicMs();
    Pause(30);
    const qint64 after = MonotonicMs();
    EXPECT_GE(after - start, 30);
    // The upper bound is loose, since a busy machine may wake the thread well after the 30 ms.
    EXPECT_LT(after - start, 5000);

    SetMonotonicOverride(1000);
    SetPauseOverride(0);
    EXPECT_EQ(MonotonicMs(), 1000);
    Pause(500);
    EXPECT_EQ(MonotonicMs(), 1500);
    SetMonotonicOverride(2750);
    EXPECT_EQ(MonotonicMs(), 2750);
    SetPauseOverride(std::nullopt);
    SetMonotonicOverride(std::nullopt);
    EXPECT_GE(MonotonicMs(), after);
}

TEST(Shell, TaskbarComesBackAfterHiding) {
    // The log gathers calls from the whole program, so it is emptied before exact counts are
    // compared.
    ResetShellLog();
    HideTaskbar();
    EXPECT_TRUE(TaskbarHidden());
    ShowTaskbar();
    EXPECT_FALSE(TaskbarHidden());
    EXPECT_EQ(GetShellLog().hides, 1);
    EXPECT_EQ(GetShellLog().shows, 1);
}

namespace {
// Counts its two hooks and closes itself once activated, so that a modal showing ends without a
// user.
class ProbeForm : public Form {
public:
    int shows = 0;
    int activations = 0;

protected:
    void FormShow() override { ++shows; }
    void FormActivate() override {
        ++activations;
        // Posted instead of called directly, so that the form closes only after the activation
        // handler has returned.
        QTimer::singleShot(0, this, [this] { accept(); });
    }
};
} // namespace

TEST(Form, ModalShowFiresShowThenActivate) {
    SetScreenSizeOverride(QSize(800, 600));
    ProbeForm f;
    f.CoverScreen();
    EXPECT_EQ(f.geometry(), QRect(0, 0, 800, 600));
    QTimer::singleShot(2000, &f, [&f] { f.reject(); }); // safety net if activation never comes
    // Blocks until the form closes; the timers fire in its event loop. The two-second one has f as
    // its context and is dropped with it.
    f.ShowModal();
    EXPECT_EQ(f.shows, 1);
    EXPECT_EQ(f.activations, 1);
    SetScreenSizeOverride(std::nullopt);
}

TEST(Printer, PdfPrinterWritesAPage) {
    QTemporaryDir dir;
    const QString path = dir.filePath("p.pdf");
    auto printer = MakePdfPrinter(path);
    printer->BeginDoc("Test");
    EXPECT_GT(printer->PageWidth(), 1000);
    printer->PageCanvas().SetPenColor(Qt::black);
    printer->PageCanvas().Rectangle(10, 10, 500, 500);
    // The file is read only after the job has ended, since a PDF is not complete before that.
    printer->EndDoc();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.read(5).startsWith("%PDF"));
}

TEST(Printer, AFailingJobIsThrown) {
    auto printer = MakePdfPrinter("/nonexistent-dir/x/y.pdf");
    EXPECT_THROW(printer->BeginDoc("Test"), PrinterError);
}

// The one way the windows print a page: every way of failing comes back as false, for the window to tell.
TEST(Printer, PrintPageTellsEveryFailure) {
    // Static, so that the factories in the table can read it without capturing it. They look at it
    // when called, which lets the loop set the path just before each PrintPage.
    static QString target;
    QTemporaryDir dir;
    struct Case {
        const char* name;
        PrinterFactory factory;
        QString path;
        bool drawThrows;
        bool printed;
    };
    const Case cases[] = {
        {"no printer", [] { return std::unique_ptr<Printer>(); }, {}, false, false},
        {"job cannot start", [] { return MakePdfPrinter(target); }, "/nonexistent-dir/x/y.pdf", false, false},
        {"drawing fails", [] { return MakePdfPrinter(target); }, dir.filePath("a.pdf"), true, false},
        {"printed", [] { return MakePdfPrinter(target); }, dir.filePath("b.pdf"), false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        target = c.path;
        SetPrinterFactory(c.factory);
        // Stays 0 when the drawing function is never reached, as with no printer or a job that
        // cannot start.
        int pageWidth = 0;
        const bool printed = PrintPage(
            "Test",
            [&](Printer& printer) {
                pageWidth = printer.PageWidth();
                if (c.drawThrows) {
                    // Thrown from inside the drawing function; PrintPage has to turn it into false
                    // and not let it through to the window.
                    throw PrinterError("kaputt");
                }
                printer.PageCanvas().Rectangle(10, 10, 100, 100);
            },
            96);
        EXPECT_EQ(printed, c.printed);
        if (c.printed) {
            // 96 pixels to the inch: an A4 or Letter page is under 900 pixels wide.
            EXPECT_GT(pageWidth, 500);
            // At 96 to the inch, A4 (8.27 inches) is about 794 pixels wide and Letter (8.5 inches)
            // 816, before any margins.
            EXPECT_LT(pageWidth, 900);
            QFile f(c.path);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_TRUE(f.read(5).startsWith("%PDF"));
        }
    }
    SetPrinterFactory(nullptr);
}

TEST(Dialogs, LinesThatFitTheScreenAreNotWrapped) {
    const QString text = QStringLiteral("Sie sollen verschiedene Begriffe beurteilen. Zu diesen Zweck können Sie den "
                                        "Schieber\nin eine oder andere Richtung bewegen.\nDritte Zeile.");
    int labelHeight = 0;
    int lineSpacing = 0;
    // Queued before ShowMessage, which returns only when the box has closed. The label is measured
    // while the box is still open, and the numbers are kept for the checks after it.
    QTimer::singleShot(0, [&] {
        QWidget* box = QApplication::activeModalWidget();
        ASSERT_NE(box, nullptr);
        // The object name QMessageBox gives to the label holding its text.
        auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        ASSERT_NE(label, nullptr);
        labelHeight = label->height();
        lineSpacing = QFontMetrics(label->font()).lineSpacing();
        box->close();
    });
    ShowMessage(MessageType::Information, text, ButtonsOk, Placement::AtTop(10));
    ASSERT_GT(lineSpacing, 0);
    EXPECT_LT(labelHeight, 4 * lineSpacing); // three lines, none broken in two
}

// The box a person sees: Enter presses Nein in a question that could throw work away, and Ja in an
// ordinary Ja/Nein question.
TEST(Dialogs, EnterInARealBoxPressesItsDefaultButton) {
    struct Case {
        bool noByDefault;
        MessageButton expected;
    };
    for (const Case& c : {Case{true, MessageButton::No}, Case{false, MessageButton::Yes}}) {
        QString defaultText;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            // Read before the key press, because Enter closes the box.
            defaultText = box->defaultButton() != nullptr ? box->defaultButton()->text() : QString();
            QTest::keyClick(box, Qt::Key_Return);
        });
        const MessageButton answer = c.noByDefault ? AskNoByDefault(QStringLiteral("Verwerfen?"))
                                                   : ShowMessage(MessageType::Confirmation, "Öffnen?", ButtonsYesNo);
        EXPECT_EQ(answer, c.expected) << "noByDefault " << c.noByDefault;
        if (c.noByDefault) {
            // The ampersand marks the button's shortcut letter and is part of the text that Qt
            // returns.
            EXPECT_EQ(defaultText, QStringLiteral("&Nein"));
        }
    }
}

// Long work runs on another thread; a progress window comes only after the delay, and its Abbrechen stops
// the work and says so.
TEST(LongWork, ProgressShowsAfterAMomentAndAbbrechenStopsTheWork) {
    QWidget parent;
    parent.show();
    // Quick work: no window at all.
    bool seen = false;
    // Looks every 5 ms for a visible progress window while RunWithProgress handles events, so even
    // a brief flash would probably be noticed.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        const QProgressDialog* dialog = parent.findChild<QProgressDialog*>();
        seen = seen || (dialog != nullptr && dialog->isVisible());
    });
    watch.start(5);
    int steps = 0;
    EXPECT_TRUE(korva::platform::RunWithProgress(&parent, QStringLiteral("Die Fälle werden gelesen …"),
                                                 [&](const korva::platform::WorkProgress& progress) {
                                                     // Each call to progress both reports the step and
                                                     // asks whether to go on; false ends the loop early.
                                                     // Here it runs through, leaving steps at 3.
                                                     for (steps = 0; steps < 3 && progress(steps, 3); ++steps) {
                                                     }
                                                 }));
    EXPECT_EQ(steps, 3);
    EXPECT_FALSE(seen);

    // Slow work: the window shows with its bar, and Abbrechen ends the work at its next report.
    QString label;
    QString cancel;
    // Fires once the second RunWithProgress is handling events. The waits inside go on handling
    // them, so the window can appear and its bar can move while this function is still running.
    QTimer::singleShot(0, [&] {
        QProgressDialog* dialog = nullptr;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return (dialog = parent.findChild<QProgressDialog*>()) != nullptr && dialog->isVisible(); }, 5000));
        label = dialog->labelText();
        // The bar takes its maximum from the work's own total, so 1000 shows that the reports
        // arrive from the other thread.
        EXPECT_TRUE(QTest::qWaitFor([&] { return dialog->maximum() == 1000 && dialog->value() > 0; }, 2000));
        const QList<QPushButton*> buttons = dialog->findChildren<QPushButton*>();
        ASSERT_EQ(buttons.size(), 1);
        cancel = buttons[0]->text();
        QTest::mouseClick(buttons[0], Qt::LeftButton);
    });
    int reports = 0;
    const bool finished = korva::platform::RunWithProgress(
        &parent, QStringLiteral("Die Fälle werden gelesen …"), [&](const korva::platform::WorkProgress& progress) {
            // Left alone, this would take at least 1000 * 10 ms = 10 seconds, long enough for the
            // window to appear and be clicked. After the click progress returns false, so reports
            // stops short of 1000.
            for (reports = 0; reports < 1000 && progress(reports, 1000); ++reports) {
                QThread::msleep(10);
            }
        });
    EXPECT_FALSE(finished);
    EXPECT_LT(reports, 1000);
    EXPECT_EQ(label, QStringLiteral("Die Fälle werden gelesen …"));
    EXPECT_EQ(cancel, QStringLiteral("Abbrechen"));
}
