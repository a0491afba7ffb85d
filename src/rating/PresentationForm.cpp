#include "rating/PresentationForm.h"

#include "case/CaseState.h"
#include "case/SplitScale.h"
#include "case/Text.h"
#include "io/Format.h"
#include "platform/Dialogs.h"
#include "platform/Screen.h"
#include "rating/RatingGeometry.h"

#include <QKeyEvent>
#include <QPalette>
#include <QTimer>

#include <algorithm>
#include <cstdint>
#include <tuple>

namespace korva {

using cases::ToQ;

TPresentationForm* PresentationForm = nullptr;

namespace presentation {
QString ConceptText;
QString LeftPole;
QString RightPole;
QRect CounterBox;
} // namespace presentation

using namespace presentation;

namespace {

const QColor Silver(192, 192, 192);
const QColor Olive(128, 128, 0);
const QColor Aqua(0, 255, 255);
const QColor TrackEnd(155, 155, 0);
const QString FontName = QStringLiteral("Tahoma");
constexpr int ThumbPauseMs = 500;

// The counts must name a case that fits the record; anything else leaves nothing to ask.
bool CountsUsable() {
    return CaseData != nullptr && CaseData->ScaleCount >= 1 && CaseData->ScaleCount <= MaxScales &&
           CaseData->ConceptCount >= 1 && CaseData->ConceptCount <= MaxConcepts;
}

bool ItemOnScreen() {
    const responce& d = *CaseData;
    return d.CurConcept >= 1 && d.CurConcept <= d.ConceptCount && d.CurScale >= 1 && d.CurScale <= d.ScaleCount;
}

// The time from the item's appearance to the answer; none when the item was not timed or the time
// is longer than a file may hold. An answer queued during the thumb's pause took no time at all.
ResponseTime TimeSince(std::optional<qint64> shownAt, qint64 now) {
    if (!shownAt) {
        return {};
    }
    const qint64 ms = std::max<qint64>(0, now - *shownAt);
    return ms <= MaxResponseTimeMs ? ResponseTime(static_cast<std::int32_t>(ms)) : ResponseTime();
}

// Holds back the two bands' repaints while the thumb is on screen: they already show the next item
// in their pictures, but the participant should see it only after the pause, with the empty track.
class BandsHeld {
public:
    BandsHeld(QWidget* a, QWidget* b) : a_(a), b_(b) {
        // What is still waiting to be shown (input queued during the last pause) goes out now,
        // before the pictures change.
        a_->repaint();
        b_->repaint();
        a_->setUpdatesEnabled(false);
        b_->setUpdatesEnabled(false);
    }
    ~BandsHeld() {
        a_->setUpdatesEnabled(true); // repaints them
        b_->setUpdatesEnabled(true);
    }
    BandsHeld(const BandsHeld&) = delete;
    BandsHeld& operator=(const BandsHeld&) = delete;

private:
    QWidget* a_;
    QWidget* b_;
};

} // namespace

TPresentationForm::TPresentationForm(QWidget* parent) : platform::Form(parent) {
    setWindowTitle(QStringLiteral("SD - Präsentation"));
    CoverScreen();
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Silver);
    setPalette(pal);
    setAutoFillBackground(true);

    // The layout is fixed for the program's run; a later change of resolution is not followed.
    const RatingLayout layout = ComputeRatingLayout(platform::ScreenWidth(), platform::ScreenHeight());
    CounterBox = QRect(10, 20, 55, 30);

    begriffIm = new platform::Surface(this);
    begriffIm->setGeometry(layout.conceptBand);
    begriffIm->canvas().SetFont(FontName, layout.conceptFontPt);
    begriffIm->canvas().SetBrushColor(Silver);
    // The boxes around concept and poles take their height from the text's; they hold the dots of
    // ÄRGER and ÜBERAUS as well.
    begriffIm->canvas().SetRoomForAccents(true);

    skalaIm = new platform::Surface(this);
    skalaIm->setGeometry(layout.scaleBand);
    skalaIm->canvas().SetFont(FontName, layout.scaleFontPt);
    skalaIm->canvas().SetBrushColor(Silver);
    skalaIm->canvas().SetRoomForAccents(true);

    trackIm = new platform::Surface(this);
    trackIm->setGeometry(layout.track);
    // The button and the height do not matter: any release of a press on the track answers.
    trackIm->onMouseUp = [this](Qt::MouseButton, QPoint pos) { TrackImMouseUp(pos.x()); };
    // On a tablet a tap answers: its release is the same as a mouse button's.
    trackIm->TakeTouchAsMouse();
}

void TPresentationForm::PreparePictures() {
    if (picturesReady_) {
        return;
    }
    // Made when the display is first shown rather than at start-up: the three pictures span the
    // screen and take megabytes that a program only looking at results never needs.
    for (platform::Surface* band : {begriffIm, skalaIm, trackIm}) {
        band->SetImageSize(band->size());
    }
    PaintTrack();
    picturesReady_ = true;
}

void TPresentationForm::PaintGradient(platform::Canvas& canvas, const QColor& fromColour, const QColor& toColour,
                                      const QRect& rect, int xStart) {
    // rect holds the span and the vertical extent only; the columns start at xStart. One filled
    // column per colour step: a fraction of the cost of a line each, and the same pixels.
    const int n = rect.right() + 1 - rect.left();
    const int top = rect.top();
    const int bottom = rect.bottom() + 1;
    for (int i = 0; i <= n; ++i) {
        canvas.SetBrushColor(GradientColor(fromColour, toColour, i, n));
        canvas.FillRect(xStart + i, top, xStart + i + 1, bottom);
    }
}

void TPresentationForm::PaintTrack() {
    platform::Canvas& c = trackIm->canvas();
    const int w = trackIm->width();
    const int h = trackIm->height();
    PaintGradient(c, TrackEnd, Qt::white, platform::Canvas::Rect(0, 0, w / 2, h), 0);
    PaintGradient(c, Qt::white, TrackEnd, platform::Canvas::Rect(w / 2, 0, w, h), w / 2);
    c.SetBrushColor(Qt::red);
    c.FrameRect(0, 0, w, h);
    c.FrameRect(1, 1, w - 1, h - 1);
}

void TPresentationForm::DrawConcept(const QColor& textColour, const QColor& backColour) {
    PreparePictures();
    platform::Canvas& c = begriffIm->canvas();
    const int bw = begriffIm->width();
    const int bh = begriffIm->height();
    c.SetPenColor(textColour);
    c.SetFontColor(textColour);
    const int boxW = c.TextWidth(ConceptText) + 20;
    const int boxH = c.TextHeight(ConceptText) + 10;
    c.SetBrushColor(backColour);
    c.FillRect(0, 0, bw, bh);
    // Too wide a text gives a negative x: the box is clipped on both sides, the text is not shortened.
    const int x = (bw - boxW) / 2;
    const int y = bh / 2;
    c.RoundRect(x, y, x + boxW, y + boxH, 10, 10);
    c.TextOut(x + 10, y + 5, ConceptText);
}

void TPresentationForm::DrawScalePoles(const QColor& textColour, const QColor& backColour) {
    PreparePictures();
    if (LeftPole.isEmpty() && RightPole.isEmpty()) {
        return; // the band keeps its previous poles
    }
    platform::Canvas& c = skalaIm->canvas();
    const int kw = skalaIm->width();
    const int kh = skalaIm->height();
    c.SetPenColor(textColour);
    c.SetFontColor(textColour);
    c.SetBrushColor(backColour);
    c.FillRect(0, 0, kw, kh);
    const int lw = c.TextWidth(LeftPole) + 10;
    const int rw = c.TextWidth(RightPole) + 10;
    const int h = c.TextHeight(LeftPole) + 10;
    const int y = kh / 4;
    c.RoundRect(20, y, 20 + lw, y + h, 10, 10);
    c.TextOut(25, y + 5, LeftPole);
    // Drawn second, the right box covers the left one where two long poles overlap.
    const int xr = kw - (rw + 20);
    c.RoundRect(xr, y, kw - 20, y + h, 10, 10);
    c.TextOut(xr + 5, y + 5, RightPole);
}

void TPresentationForm::DrawCounter(int conceptNo, int scaleNo) {
    PreparePictures();
    platform::Canvas& c = begriffIm->canvas();
    c.SetPenColor(Qt::white);
    const int size = c.FontSize();
    c.SetFontSize(12);
    c.SetFontColor(Olive);
    c.SetBrushColor(Aqua);
    // Digits only, in a box of fixed size: they keep their place.
    c.SetRoomForAccents(false);
    const QRect& b = CounterBox;
    c.RoundRect(b.left(), b.top(), b.left() + b.width(), b.top() + b.height(), 10, 10);
    c.TextOut(b.left() + 10, b.top() + 5, io::Format(u"%1 / %2", conceptNo, scaleNo));
    c.SetFontSize(size);
    c.SetRoomForAccents(true);
}

void TPresentationForm::ShowThumb(int x) {
    PreparePictures();
    platform::Canvas& c = trackIm->canvas();
    const int w = trackIm->width();
    const int h = trackIm->height();
    c.SetPenColor(Qt::black);
    c.SetPenWidth(7);
    c.SetPenStyle(platform::PenStyle::Solid);
    const int col = ThumbColumn(x, w);
    c.MoveTo(col, 0);
    c.LineTo(col, h);
    trackIm->ShowNow();
    // Input arriving now waits in the queue and is handled afterwards, for the item then on screen.
    platform::Pause(ThumbPauseMs);
    PaintTrack();
}

void TPresentationForm::DrawCurrentItem() {
    const responce& d = *CaseData;
    ConceptText = ToQ(d.ConceptNames[d.CurConcept]);
    DrawConcept(Qt::red, Qt::white);
    std::tie(LeftPole, RightPole) = SplitScale(ToQ(d.ScaleNames[d.CurScale]));
    DrawScalePoles(Qt::blue, Silver);
    DrawCounter(d.CurConcept, d.CurScale);
}

void TPresentationForm::CloseSoon() {
    closing_ = true;
    // Not from inside the show: the modal loop must be running to be left.
    QTimer::singleShot(0, this, [this] { close(); });
}

void TPresentationForm::FormShow() {
    PreparePictures(); // the empty track is on screen from the first moment
    closing_ = false;
    instructionPending_ = false;
    escapeDown_ = false;
    shownAt_.reset();
    if (!CountsUsable()) {
        CloseSoon(); // nothing to rate: nothing is recorded
        return;
    }
    if (CaseData->CurConcept == 0) {
        instructionPending_ = true; // the practice item comes with the activation
        return;
    }
    if (!ItemOnScreen()) {
        CloseSoon(); // every item already answered
        return;
    }
    // An interrupted case goes on: put its current item on screen, not an empty display. Its time
    // starts with this showing.
    DrawCurrentItem();
    shownAt_ = platform::MonotonicMs();
}

void TPresentationForm::FormActivate() {
    if (closing_ || !CountsUsable() || CaseData->CurConcept != 0) {
        return; // items under way: the last item drawn stays
    }
    ConceptText = QStringLiteral("Lorinde");
    LeftPole = QStringLiteral("LUSTIG");
    RightPole = QStringLiteral("TRAURIG");
    CaseData->CurScale = 0;
    DrawScalePoles(Qt::blue, Silver);
    DrawConcept(Qt::red, Qt::white);
    if (instructionPending_) {
        instructionPending_ = false;
        platform::ShowMessage(
            platform::MessageType::Information,
            QStringLiteral("Sie sollen verschiedene Begriffe beurteilen. Zu diesen Zweck können Sie den Schieber\n"
                           "in eine oder andere Richtung mit der Maus oder den Kursortasten bewegen.\n"
                           "Je mehr von einer Eigenschaft, desto näher zum Rand soll der Schieber stehen."),
            platform::ButtonsOk, platform::Placement::AtTop(10), this);
    }
}

void TPresentationForm::TrackImMouseUp(int x) {
    // Releases queued behind the last answer find the window closing and count no more.
    if (closing_ || !CountsUsable()) {
        return;
    }
    const qint64 now = platform::MonotonicMs();
    responce& d = *CaseData;
    bool complete = false;
    if (d.CurConcept == 0) {
        // The practice answer is not stored; times of an earlier case go with it.
        d.CurConcept = 1;
        d.CurScale = 1;
        d.ResponseTimes.fill({});
        // The case's file is written before the first item appears.
        emit practiceAnswered();
    } else if (ItemOnScreen()) {
        const int conceptNo = d.CurConcept;
        const int scaleNo = d.CurScale;
        const int value = RatingValue(x, trackIm->width());
        const ResponseTime time = TimeSince(shownAt_, now);
        d.Ratings[conceptNo][scaleNo] = static_cast<std::uint8_t>(value);
        d.ResponseTimes[conceptNo][scaleNo] = time;
        MoveProgressPast(d, conceptNo, scaleNo);
        if (IsComplete(d)) {
            CaseComplete = true;
            complete = true;
            closing_ = true;
        }
        // The answer is on disk before the next item appears.
        emit answerStored(conceptNo, scaleNo, value, time);
    } else {
        return;
    }

    {
        const BandsHeld held(begriffIm, skalaIm);
        if (!complete) {
            DrawCurrentItem();
        }
        ShowThumb(x);
    }
    // The next item appears now, at the end of the pause, with the bands shown again.
    shownAt_ = platform::MonotonicMs();
    if (complete) {
        close();
    }
}

void TPresentationForm::FormKeyUp(int key) {
    if (key != Qt::Key_Escape || closing_ || !isVisible()) {
        return; // the track is answered with the mouse only
    }
    const platform::MessageButton answer =
        platform::ShowMessage(platform::MessageType::Confirmation, QStringLiteral("Wollen Sie die Unterberechung ?"),
                              platform::ButtonsYesNo, platform::Placement::Centred(), this);
    if (answer == platform::MessageButton::No) {
        // The time of the item on screen would hold the question's: it is not timed.
        shownAt_.reset();
        return;
    }
    closing_ = true;
    close();
}

void TPresentationForm::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape && !e->isAutoRepeat()) {
        escapeDown_ = true;
    }
    platform::Form::keyPressEvent(e);
}

void TPresentationForm::keyReleaseEvent(QKeyEvent* e) {
    e->accept();
    if (e->isAutoRepeat()) {
        return;
    }
    // An Escape that closed a message box ends here with its release: it must not ask again.
    if (e->key() == Qt::Key_Escape) {
        if (!escapeDown_) {
            return;
        }
        escapeDown_ = false;
    }
    FormKeyUp(e->key());
}

} // namespace korva
