// The rating display driven as a participant would: releases on the track, Escape, message boxes
// answered by the recording responder; pictures read back from the three image components.
#include "rating/PresentationForm.h"
#include "GuiTest.h"
#include "case/CaseState.h"
#include "platform/Screen.h"

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

using namespace korva;
using cases::ResetCaseState;
using platform::MessageButton;
using platform::MessageType;
using platform::Placement;

constexpr std::uint8_t Untouched = 77;

const QString Instruction =
    QStringLiteral("Sie sollen verschiedene Begriffe beurteilen. Zu diesen Zweck können Sie den Schieber\n"
                   "in eine oder andere Richtung mit der Maus oder den Kursortasten bewegen.\n"
                   "Je mehr von einer Eigenschaft, desto näher zum Rand soll der Schieber stehen.");
const QString Question = QStringLiteral("Wollen Sie die Unterberechung ?");

bool Near(const QColor& c, const QColor& want, int tolerance) {
    return std::abs(c.red() - want.red()) <= tolerance && std::abs(c.green() - want.green()) <= tolerance &&
           std::abs(c.blue() - want.blue()) <= tolerance;
}

class PresentationTest : public test::GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        form = &Install(PresentationForm);
        form->PreparePictures(); // as its first showing does
    }

    // A case of the given size; every rating cell holds a marker so that untouched cells show.
    static void SetCase(int concepts, int scales) {
        responce& d = *CaseData;
        d.ConceptCount = static_cast<std::uint8_t>(concepts);
        d.ScaleCount = static_cast<std::uint8_t>(scales);
        for (int c = 1; c <= MaxConcepts; ++c) {
            d.ConceptNames[c] = "BEGRIFF " + std::to_string(c);
            for (int s = 1; s <= MaxScales; ++s) {
                d.Ratings[c][s] = Untouched;
            }
        }
        for (int s = 1; s <= MaxScales; ++s) {
            d.ScaleNames[s] = "LINKS" + std::to_string(s) + "-RECHTS" + std::to_string(s);
        }
    }

    // Shows the window modally, runs the script once it is active, and returns when it has closed.
    // False when the window had to be closed by the watchdog.
    bool RunModal(const std::function<void()>& script) {
        QTimer start;
        start.setSingleShot(true);
        QObject::connect(&start, &QTimer::timeout, [&] {
            // A window with nothing to ask closes before it is ever active.
            (void)QTest::qWaitFor([&] { return form->isActiveWindow() || !form->isVisible(); });
            if (form->isVisible()) {
                script();
            }
        });
        bool stuck = false;
        QTimer watchdog;
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, [&] {
            stuck = true;
            form->reject();
        });
        start.start(0);
        watchdog.start(10000);
        form->ShowModal();
        return !stuck;
    }

    // A press on the track released at x (relative to the track), y in its middle.
    void Release(int x, Qt::MouseButton button = Qt::LeftButton) {
        QTest::mousePress(form->trackIm, button, {}, QPoint(std::clamp(x, 10, TrackWidth() - 10), 60));
        QTest::mouseRelease(form->trackIm, button, {}, QPoint(x, 60));
    }
    // A double click as the toolkit delivers it: press, release, double-click, release.
    void DoubleClick(int x) {
        const QPoint pos(x, 60);
        QTest::mousePress(form->trackIm, Qt::LeftButton, {}, pos);
        QTest::mouseRelease(form->trackIm, Qt::LeftButton, {}, pos);
        QMouseEvent dbl(QEvent::MouseButtonDblClick, pos, form->trackIm->mapToGlobal(pos), Qt::LeftButton,
                        Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(form->trackIm, &dbl);
        QTest::mouseRelease(form->trackIm, Qt::LeftButton, {}, pos);
    }
    // A finger put down and lifted at x on the track.
    void Tap(int x) {
        static QPointingDevice* const screen = QTest::createTouchDevice(QInputDevice::DeviceType::TouchScreen);
        QTest::touchEvent(form->trackIm, screen).press(0, QPoint(x, 60));
        QTest::touchEvent(form->trackIm, screen).release(0, QPoint(x, 60));
    }
    // The participant takes this long before the next release (the fake clock moves on).
    static void Wait(qint64 ms) { platform::SetMonotonicOverride(platform::MonotonicMs() + ms); }
    int TrackWidth() const { return form->trackIm->width(); }

    QImage CounterPicture() { return form->begriffIm->image().copy(presentation::CounterBox); }

    TPresentationForm* form = nullptr;
};

TEST_F(PresentationTest, FullHdLayoutAndFonts) {
    EXPECT_EQ(form->geometry(), QRect(0, 0, 1920, 1080));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("SD - Präsentation"));
    EXPECT_TRUE(form->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(form->palette().color(QPalette::Window), QColor(192, 192, 192));
    EXPECT_EQ(form->begriffIm->geometry(), QRect(0, 0, 1920, 360));
    EXPECT_EQ(form->skalaIm->geometry(), QRect(0, 724, 1920, 356));
    EXPECT_EQ(form->trackIm->geometry(), QRect(240, 540, 1440, 135));
    EXPECT_EQ(form->trackIm->image().size(), QSize(1440, 135));
    EXPECT_EQ(form->begriffIm->canvas().FontSize(), 32);
    EXPECT_EQ(form->skalaIm->canvas().FontSize(), 28);
    EXPECT_EQ(form->begriffIm->canvas().Font().family(), QStringLiteral("Tahoma"));
    EXPECT_EQ(presentation::CounterBox, QRect(10, 20, 55, 30));
}

TEST_F(PresentationTest, NarrowScreensGetTheSmallerFonts) {
    for (const int width : {1000, 1001}) {
        platform::SetScreenSizeOverride(QSize(width, 750));
        TPresentationForm f;
        EXPECT_EQ(f.trackIm->geometry(), QRect(width / 8, 375, width - 2 * (width / 8), 93));
        EXPECT_EQ(f.begriffIm->canvas().FontSize(), width > 1000 ? 32 : 22) << width;
        EXPECT_EQ(f.skalaIm->canvas().FontSize(), width > 1000 ? 28 : 16) << width;
    }
}

TEST_F(PresentationTest, EmptyTrackHasWhiteMiddleOliveEndsAndRedBorder) {
    platform::Surface& t = *form->trackIm;
    const int w = t.width();
    const int h = t.height();
    const QColor end(155, 155, 0);
    for (int y = 2; y < h - 2; ++y) {
        ASSERT_EQ(t.pixel(w / 2, y), QColor(Qt::white)) << y;
        ASSERT_TRUE(Near(t.pixel(2, y), end, 2)) << y;
        ASSERT_TRUE(Near(t.pixel(w - 3, y), end, 2)) << y;
        for (const int x : {0, 1, w - 2, w - 1}) {
            ASSERT_EQ(t.pixel(x, y), QColor(Qt::red)) << x << "," << y;
        }
    }
    for (int x = 0; x < w; ++x) {
        for (const int y : {0, 1, h - 2, h - 1}) {
            ASSERT_EQ(t.pixel(x, y), QColor(Qt::red)) << x << "," << y;
        }
    }
    // Brightening towards the middle on both sides.
    EXPECT_LT(t.pixel(200, 50).blue(), t.pixel(600, 50).blue());
    EXPECT_LT(t.pixel(w - 200, 50).blue(), t.pixel(w - 600, 50).blue());
}

TEST_F(PresentationTest, ThumbShowsAloneAndIsKeptFourPixelsInside) {
    SetCase(1, 2);
    // What the track shows when it is painted with the thumb on it, and whether a band is painted
    // while the thumb is on the track (the next item must wait for the pause).
    QList<QList<int>> thumbs; // black columns of each painted thumb, on the middle row
    bool bandPaintedWithThumb = false;
    struct Filter : QObject {
        std::function<void(QObject*)> onPaint;
        bool eventFilter(QObject* o, QEvent* e) override {
            if (e->type() == QEvent::Paint) {
                onPaint(o);
            }
            return false;
        }
    } filter;
    const auto blackColumns = [this] {
        QList<int> cols;
        const QImage& img = form->trackIm->image();
        for (int x = 0; x < img.width(); ++x) {
            if (img.pixelColor(x, img.height() / 2) == QColor(Qt::black)) {
                cols << x;
            }
        }
        return cols;
    };
    filter.onPaint = [&](QObject* o) {
        const QList<int> cols = blackColumns();
        if (o == form->trackIm && !cols.isEmpty()) {
            thumbs << cols;
        } else if (o != form->trackIm && !cols.isEmpty()) {
            bandPaintedWithThumb = true;
        }
    };
    form->trackIm->installEventFilter(&filter);
    form->begriffIm->installEventFilter(&filter);
    form->skalaIm->installEventFilter(&filter);

    const int w = TrackWidth();
    ASSERT_TRUE(RunModal([&] {
        Release(700);     // practice
        Release(-50);     // beyond the left end
        Release(w + 100); // beyond the right end: the last item
    }));
    EXPECT_FALSE(bandPaintedWithThumb);
    ASSERT_EQ(thumbs.size(), 3);
    EXPECT_EQ(thumbs[0], QList<int>({697, 698, 699, 700, 701, 702, 703}));
    EXPECT_EQ(thumbs[1], QList<int>({1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(thumbs[2], QList<int>({w - 7, w - 6, w - 5, w - 4, w - 3, w - 2, w - 1}));
    EXPECT_EQ(CaseData->Ratings[1][1], 0);
    EXPECT_EQ(CaseData->Ratings[1][2], 100);
    EXPECT_TRUE(blackColumns().isEmpty()); // the track is empty again
}

TEST_F(PresentationTest, PracticeThenEveryItemInOrder) {
    SetCase(2, 3);
    const int pausesBefore = platform::PauseCount();
    QImage counterFirst;
    QImage counterLast;
    QStringList concepts;
    QStringList poles;
    const auto note = [&] {
        concepts << presentation::ConceptText;
        poles << presentation::LeftPole + "|" + presentation::RightPole;
    };
    const int w = TrackWidth();
    const int xs[] = {0, w / 10, w / 5, w / 2, w * 3 / 4, w - 1}; // 0, 10, 20, 50, 75, 100
    ASSERT_TRUE(RunModal([&] {
        note();
        EXPECT_EQ(CaseData->CurConcept, 0);
        EXPECT_EQ(CaseData->CurScale, 0);
        Release(300); // practice: not stored
        counterFirst = CounterPicture();
        for (int i = 0; i < 6; ++i) {
            note();
            if (i == 5) {
                counterLast = CounterPicture();
            }
            Release(xs[i]);
        }
    }));
    EXPECT_FALSE(form->isVisible());
    ASSERT_EQ(responder.messages.size(), 1);
    EXPECT_EQ(responder.messages[0].type, MessageType::Information);
    EXPECT_EQ(responder.messages[0].text, Instruction);
    EXPECT_EQ(responder.messages[0].buttons, platform::ButtonsOk);
    EXPECT_EQ(responder.messages[0].placement.kind, Placement::TopCentre);
    EXPECT_EQ(responder.messages[0].placement.top, 10);

    EXPECT_EQ(concepts,
              QStringList({"Lorinde", "BEGRIFF 1", "BEGRIFF 1", "BEGRIFF 1", "BEGRIFF 2", "BEGRIFF 2", "BEGRIFF 2"}));
    EXPECT_EQ(poles, QStringList({"LUSTIG|TRAURIG", "LINKS1|RECHTS1", "LINKS2|RECHTS2", "LINKS3|RECHTS3",
                                  "LINKS1|RECHTS1", "LINKS2|RECHTS2", "LINKS3|RECHTS3"}));
    const responce& d = *CaseData;
    EXPECT_EQ(d.Ratings[1][1], 0);
    EXPECT_EQ(d.Ratings[1][2], 10);
    EXPECT_EQ(d.Ratings[1][3], 20);
    EXPECT_EQ(d.Ratings[2][1], 50);
    EXPECT_EQ(d.Ratings[2][2], 75);
    EXPECT_EQ(d.Ratings[2][3], 100);
    EXPECT_EQ(d.Ratings[1][4], Untouched);
    EXPECT_EQ(d.Ratings[3][1], Untouched);
    EXPECT_EQ(d.CurConcept, 3);
    EXPECT_EQ(d.CurScale, 4);
    EXPECT_TRUE(CaseComplete);
    EXPECT_EQ(platform::PauseCount() - pausesBefore, 7);
    // No further item after the last answer.
    EXPECT_EQ(presentation::ConceptText, QStringLiteral("BEGRIFF 2"));

    // The counters read 1 / 1 and 2 / 3: the same picture as drawing those counters afresh.
    presentation::ConceptText = "BEGRIFF 1";
    form->DrawConcept(Qt::red, Qt::white);
    form->DrawCounter(1, 1);
    EXPECT_EQ(CounterPicture(), counterFirst);
    EXPECT_NE(CounterPicture(), counterLast);
    presentation::ConceptText = "BEGRIFF 2";
    form->DrawConcept(Qt::red, Qt::white);
    form->DrawCounter(2, 3);
    EXPECT_EQ(CounterPicture(), counterLast);
    EXPECT_EQ(CounterPicture().pixelColor(27, 2), QColor(0, 255, 255)); // aqua inside the box
}

// Each time runs from the end of the thumb's pause (the fake clock moves on by the pause) to the
// release; the practice item has none, an item interrupted by the question is not timed, and a time
// longer than a day is none either.
TEST_F(PresentationTest, EachAnswerTakesTheTimeFromItsAppearanceToTheRelease) {
    SetCase(2, 3);
    CaseData->ResponseTimes[3][1] = 444; // of an earlier, larger case
    platform::SetMonotonicOverride(10'000);
    responder.answers = {MessageButton::Ok, MessageButton::No};
    std::vector<qint64> shownAt;
    ASSERT_TRUE(RunModal([&] {
        Wait(7000); // reading the practice item, not recorded
        Release(10);
        shownAt.push_back(platform::MonotonicMs()); // the pause is over: item 1 / 1 appears
        Wait(1200);
        Release(TrackWidth() / 10);
        Wait(250);
        Release(TrackWidth() / 5);
        Wait(1000);
        QTest::keyClick(form, Qt::Key_Escape); // answered No: the item stays, untimed
        Wait(2000);
        Release(TrackWidth() / 2);
        Release(TrackWidth() * 3 / 4); // at once
        Wait(MaxResponseTimeMs + 1);
        Release(TrackWidth() - 1);
        Wait(4321);
        Release(0);
    }));
    EXPECT_EQ(shownAt, std::vector<qint64>({17'500}));
    const responce& d = *CaseData;
    EXPECT_TRUE(CaseComplete);
    EXPECT_EQ(d.ResponseTimes[1][1], 1200);
    EXPECT_EQ(d.ResponseTimes[1][2], 250);
    EXPECT_EQ(d.ResponseTimes[1][3], std::nullopt);
    EXPECT_EQ(d.ResponseTimes[2][1], 0);
    EXPECT_EQ(d.ResponseTimes[2][2], std::nullopt);
    EXPECT_EQ(d.ResponseTimes[2][3], 4321);
    EXPECT_EQ(d.ResponseTimes[3][1], std::nullopt);
    // Timing changes no answer.
    EXPECT_EQ(d.Ratings[1][1], 10);
    EXPECT_EQ(d.Ratings[1][2], 20);
    EXPECT_EQ(d.Ratings[1][3], 50);
    EXPECT_EQ(d.Ratings[2][1], 75);
    EXPECT_EQ(d.Ratings[2][3], 0);
}

TEST_F(PresentationTest, EscapeAnsweredYesOnThePracticeItemCloses) {
    SetCase(2, 3);
    responder.answers = {MessageButton::Ok, MessageButton::Yes};
    ASSERT_TRUE(RunModal([&] { QTest::keyClick(form, Qt::Key_Escape); }));
    ASSERT_EQ(responder.messages.size(), 2);
    EXPECT_EQ(responder.messages[1].type, MessageType::Confirmation);
    EXPECT_EQ(responder.messages[1].text, Question);
    EXPECT_EQ(responder.messages[1].buttons, platform::ButtonsYesNo);
    EXPECT_EQ(responder.messages[1].placement.kind, Placement::ScreenCentre);
    EXPECT_EQ(CaseData->CurConcept, 0);
    EXPECT_EQ(CaseData->CurScale, 0);
    EXPECT_FALSE(CaseComplete);
    EXPECT_EQ(CaseData->Ratings[1][1], Untouched);
}

TEST_F(PresentationTest, EscapeAnsweredNoKeepsTheItem) {
    SetCase(2, 3);
    responder.answers = {MessageButton::Ok, MessageButton::No, MessageButton::Cancel};
    ASSERT_TRUE(RunModal([&] {
        Release(10);
        Release(TrackWidth() / 4); // (1,1) = 25
        QTest::keyClick(form, Qt::Key_Escape);
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(presentation::LeftPole, QStringLiteral("LINKS2"));
        Release(TrackWidth() / 2); // answers (1,2)
        // Other keys do nothing; a box closed any other way than No ends the procedure.
        for (const Qt::Key k : {Qt::Key_Left, Qt::Key_Right, Qt::Key_Return, Qt::Key_Space}) {
            QTest::keyClick(form, k);
        }
        EXPECT_EQ(responder.messages.size(), 2);
        QTest::keyClick(form, Qt::Key_Escape);
    }));
    ASSERT_EQ(responder.Texts(), QStringList({Instruction, Question, Question}));
    EXPECT_EQ(CaseData->Ratings[1][1], 25);
    EXPECT_EQ(CaseData->Ratings[1][2], 50);
    EXPECT_EQ(CaseData->Ratings[1][3], Untouched);
    EXPECT_EQ(CaseData->CurConcept, 1);
    EXPECT_EQ(CaseData->CurScale, 3);
    EXPECT_FALSE(CaseComplete);
}

TEST_F(PresentationTest, EscapeReleasedAfterAPressElsewhereAsksNothing) {
    // An Escape whose press closed a message box must not ask the question with its release.
    SetCase(1, 1);
    ASSERT_TRUE(RunModal([&] {
        QTest::keyRelease(form, Qt::Key_Escape);
        EXPECT_EQ(responder.messages.size(), 1);
        form->reject();
    }));
    EXPECT_EQ(responder.Texts(), QStringList({Instruction}));
}

TEST_F(PresentationTest, RightButtonAndDoubleClickAnswerLikeLeftClicks) {
    SetCase(1, 4);
    ASSERT_TRUE(RunModal([&] {
        Release(10, Qt::RightButton); // practice
        Release(TrackWidth() / 5, Qt::RightButton);
        DoubleClick(TrackWidth() * 3 / 10);
        EXPECT_EQ(CaseData->CurScale, 4); // two items answered by the double click
        form->reject();
    }));
    EXPECT_EQ(CaseData->Ratings[1][1], 20);
    EXPECT_EQ(CaseData->Ratings[1][2], 30);
    EXPECT_EQ(CaseData->Ratings[1][3], 30);
    EXPECT_EQ(CaseData->Ratings[1][4], Untouched);
    EXPECT_FALSE(CaseComplete);
}

// On a tablet: a tap answers where the finger leaves the track, once, like a click beside it.
TEST_F(PresentationTest, TapsOnATouchScreenAnswerLikeClicks) {
    SetCase(1, 4);
    platform::SetMonotonicOverride(0);
    // The taps stay on the left of the track: the offscreen screen has no window beyond x = 800.
    ASSERT_TRUE(RunModal([&] {
        Tap(10); // practice
        EXPECT_EQ(CaseData->CurConcept, 1);
        EXPECT_EQ(CaseData->CurScale, 1);
        Wait(900);
        Tap(TrackWidth() / 5);
        EXPECT_EQ(CaseData->CurScale, 2);
        Release(TrackWidth() / 2);
        Tap(TrackWidth() * 3 / 10);
        form->reject();
    }));
    EXPECT_EQ(CaseData->Ratings[1][1], 20);
    EXPECT_EQ(CaseData->Ratings[1][2], 50);
    EXPECT_EQ(CaseData->Ratings[1][3], 30);
    EXPECT_EQ(CaseData->Ratings[1][4], Untouched);
    EXPECT_EQ(CaseData->ResponseTimes[1][1], 900);
    EXPECT_EQ(CaseData->CurScale, 4);
}

TEST_F(PresentationTest, ReleasesAfterTheLastAnswerCountNoMore) {
    SetCase(1, 1);
    ASSERT_TRUE(RunModal([&] {
        Release(10);
        DoubleClick(100);
    }));
    EXPECT_TRUE(CaseComplete);
    EXPECT_EQ(CaseData->CurConcept, 2);
    EXPECT_EQ(CaseData->CurScale, 2);
    EXPECT_EQ(CaseData->Ratings[1][1], 7);
    EXPECT_EQ(CaseData->Ratings[2][1], Untouched);
    EXPECT_EQ(CaseData->Ratings[1][2], Untouched);
}

TEST_F(PresentationTest, NothingToRateClosesAtOnce) {
    const std::pair<int, int> cases[] = {{0, 3}, {2, 0}, {0, 0}, {41, 3}, {2, 41}};
    for (const auto& [concepts, scales] : cases) {
        ResetCaseState();
        SetCase(concepts, scales);
        responder.messages.clear();
        ASSERT_TRUE(RunModal([&] { Release(100); }));
        EXPECT_FALSE(form->isVisible());
        EXPECT_TRUE(responder.messages.isEmpty()) << concepts << "x" << scales;
        EXPECT_EQ(CaseData->CurConcept, 0);
        EXPECT_EQ(CaseData->CurScale, 0);
        EXPECT_FALSE(CaseComplete);
        EXPECT_EQ(CaseData->Ratings[1][1], Untouched);
    }
}

TEST_F(PresentationTest, InterruptedCaseGoesOnWithItsItemOnScreen) {
    SetCase(2, 3);
    CaseData->CurConcept = 2;
    CaseData->CurScale = 1;
    CaseData->ResponseTimes[1][3] = 640;
    platform::SetMonotonicOverride(0);
    QImage counterShown;
    ASSERT_TRUE(RunModal([&] {
        Wait(2500);
        EXPECT_EQ(presentation::ConceptText, QStringLiteral("BEGRIFF 2"));
        EXPECT_EQ(presentation::LeftPole, QStringLiteral("LINKS1"));
        EXPECT_EQ(presentation::RightPole, QStringLiteral("RECHTS1"));
        counterShown = CounterPicture();
        Release(TrackWidth() / 2);
        form->reject();
    }));
    EXPECT_TRUE(responder.messages.isEmpty()); // no instruction when going on
    EXPECT_EQ(CaseData->Ratings[2][1], 50);
    // Timed from the showing; the times of the answers given before stay.
    EXPECT_EQ(CaseData->ResponseTimes[2][1], 2500);
    EXPECT_EQ(CaseData->ResponseTimes[1][3], 640);
    EXPECT_EQ(CaseData->CurScale, 2);
    form->DrawConcept(Qt::red, Qt::white);
    form->DrawCounter(2, 1);
    EXPECT_EQ(CounterPicture(), counterShown);
}

TEST_F(PresentationTest, InstructionOncePerOpening) {
    SetCase(2, 3);
    for (int opening = 1; opening <= 2; ++opening) {
        ASSERT_TRUE(RunModal([&] {
            // Activation comes again whenever a box closes; the practice item is kept, the box is not repeated.
            QEvent activate(QEvent::WindowActivate);
            QApplication::sendEvent(form, &activate);
            EXPECT_EQ(presentation::ConceptText, QStringLiteral("Lorinde"));
            form->reject();
        }));
        EXPECT_EQ(responder.messages.size(), opening);
    }
}

TEST_F(PresentationTest, ScaleBandDrawing) {
    platform::Surface& k = *form->skalaIm;
    const int y = k.height() / 4;
    // Without a hyphen: an empty, ten-pixel box on the left, the whole text on the right.
    std::tie(presentation::LeftPole, presentation::RightPole) = std::pair<QString, QString>("", "OHNEBINDESTRICH");
    form->DrawScalePoles(Qt::blue, QColor(192, 192, 192));
    EXPECT_EQ(k.pixel(25, y), QColor(Qt::blue));             // top edge of the empty left box
    EXPECT_EQ(k.pixel(35, y), QColor(192, 192, 192));        // already past it
    EXPECT_EQ(k.pixel(k.width() - 30, y), QColor(Qt::blue)); // top edge of the right box
    EXPECT_EQ(k.pixel(k.width() - 10, y), QColor(192, 192, 192));
    EXPECT_EQ(k.pixel(5, 5), QColor(192, 192, 192));
    // Both poles empty: the band keeps its picture.
    const QImage before = k.image();
    presentation::LeftPole.clear();
    presentation::RightPole.clear();
    form->DrawScalePoles(Qt::blue, Qt::white);
    EXPECT_EQ(k.image(), before);
}

// Every pixel of a text drawn in a box lies inside it, clear of its outline: nothing but the band's
// background outside the box, nothing but the box's background just inside its edges. `box` is the
// rounded rectangle's left, top, right and bottom (right and bottom exclusive).
void ExpectTextInsideBox(const QImage& band, const QRect& box, const QColor& back, const QColor& fill) {
    for (int y = 0; y < band.height(); ++y) {
        for (int x = 0; x < band.width(); ++x) {
            if (!box.contains(x, y) && band.pixelColor(x, y) != back) {
                ADD_FAILURE() << "ink outside the box at " << x << "," << y;
                return;
            }
        }
    }
    // One pixel in from the outline, leaving out the rounded corners.
    const int top = box.top() + 1;
    const int bottom = box.bottom() - 1;
    for (int x = box.left() + 6; x <= box.right() - 6; ++x) {
        EXPECT_EQ(band.pixelColor(x, top), fill) << "a letter touches the top line at " << x;
        EXPECT_EQ(band.pixelColor(x, bottom), fill) << "a letter touches the bottom line at " << x;
    }
    for (int y = box.top() + 6; y <= box.bottom() - 6; ++y) {
        EXPECT_EQ(band.pixelColor(box.left() + 1, y), fill) << "a letter touches the left line at " << y;
        EXPECT_EQ(band.pixelColor(box.right() - 1, y), fill) << "a letter touches the right line at " << y;
    }
}

// The dots of capital umlauts stay inside the concept and pole boxes, at both sizes of the fonts.
TEST_F(PresentationTest, CapitalUmlautsLieInsideTheirBoxes) {
    for (const QSize screen : {QSize(1920, 1080), QSize(1000, 768)}) {
        SCOPED_TRACE(screen.width());
        platform::SetScreenSizeOverride(screen);
        form = &Install(PresentationForm);
        const QString text = QStringLiteral("ÄÖÜ");

        presentation::ConceptText = text;
        form->DrawConcept(Qt::red, Qt::white);
        platform::Surface& b = *form->begriffIm;
        const int boxW = b.canvas().TextWidth(text) + 20;
        const int boxH = b.canvas().TextHeight(text) + 10;
        const int x = (b.width() - boxW) / 2;
        const int y = b.height() / 2;
        {
            SCOPED_TRACE("concept");
            ExpectTextInsideBox(b.image(), QRect(x, y, boxW, boxH), Qt::white, Qt::white);
        }

        presentation::LeftPole = text;
        presentation::RightPole = text;
        const QColor silver(192, 192, 192);
        form->DrawScalePoles(Qt::blue, silver);
        platform::Surface& k = *form->skalaIm;
        const int w = k.canvas().TextWidth(text) + 10;
        const int h = k.canvas().TextHeight(text) + 10;
        const int top = k.height() / 4;
        const QImage band = k.image();
        const int half = k.width() / 2;
        {
            SCOPED_TRACE("left pole");
            ExpectTextInsideBox(band.copy(0, 0, half, band.height()), QRect(20, top, w, h), silver, silver);
        }
        {
            SCOPED_TRACE("right pole");
            const QRect right(k.width() - 20 - w - half, top, w, h);
            ExpectTextInsideBox(band.copy(half, 0, k.width() - half, band.height()), right, silver, silver);
        }
    }
}

TEST_F(PresentationTest, ConceptWiderThanTheScreenIsClippedNotShortened) {
    platform::Surface& b = *form->begriffIm;
    presentation::ConceptText = QString(200, QLatin1Char('W'));
    form->DrawConcept(Qt::red, Qt::white);
    const int y = b.height() / 2;
    EXPECT_EQ(b.pixel(0, 0), QColor(Qt::white));
    // The box's top edge runs across the whole band: its corners lie outside on both sides.
    EXPECT_EQ(b.pixel(0, y), QColor(Qt::red));
    EXPECT_EQ(b.pixel(b.width() - 1, y), QColor(Qt::red));
}

} // namespace
