#pragma once
// The full-screen rating display: the concept in the band at the top, the two poles of the scale in
// the band at the bottom, and between them the track on which the participant clicks. It opens with
// a practice item and the instruction, then takes one release on the track per item, concept by
// concept and scale by scale, and stores each answer in CaseData->Ratings and the time it took in
// CaseData->ResponseTimes. A tap on a touch screen answers like a click. After each stored answer it
// emits answerStored with the item, the answer and its time, after the practice item practiceAnswered,
// so that whoever keeps the case saves it.

#include "analysis/CaseRecord.h"
#include "platform/Form.h"
#include "platform/Surface.h"

#include <QColor>
#include <QRect>
#include <QString>

#include <optional>

namespace korva {

// What the two bands show, kept with the window's module as the drawing routines read it.
namespace presentation {
extern QString ConceptText;
extern QString LeftPole;
extern QString RightPole;
extern QRect CounterBox;
} // namespace presentation

class TPresentationForm : public platform::Form {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TPresentationForm)
public:
    explicit TPresentationForm(QWidget* parent = nullptr);

    // The three image components.
    platform::Surface* begriffIm = nullptr;
    platform::Surface* trackIm = nullptr;
    platform::Surface* skalaIm = nullptr;

    void PaintGradient(platform::Canvas& canvas, const QColor& fromColour, const QColor& toColour, const QRect& rect,
                       int xStart);
    void PaintTrack();
    // The bands' pictures at their sizes and the empty track, once: drawing and showing make them.
    void PreparePictures();
    void DrawConcept(const QColor& textColour, const QColor& backColour);
    void DrawScalePoles(const QColor& textColour, const QColor& backColour);
    void DrawCounter(int conceptNo, int scaleNo);
    // Shows the thumb at x on the track at once, holds it for the pause, then empties the track.
    void ShowThumb(int x);

    // A mouse button pressed on the track was released at x (relative to the track's left edge).
    void TrackImMouseUp(int x);
    void FormKeyUp(int key);

signals:
    // The practice item was answered: its answer is not kept, the times of an earlier case are gone and
    // the procedure stands at concept 1, scale 1.
    void practiceAnswered();
    // CaseData has taken `value` (0 to 100) for concept `conceptNo` on scale `scaleNo`, given `time` after the item
    // appeared (empty when not timed), and the progress has moved past the item. Both signals are
    // emitted before the next item is drawn, so that a direct connection has the answer on disk before
    // the participant sees it.
    void answerStored(int conceptNo, int scaleNo, int value, korva::ResponseTime time);

protected:
    void FormShow() override;
    void FormActivate() override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;

private:
    void DrawCurrentItem();
    void CloseSoon();

    bool instructionPending_ = false; // the instruction is due once per opening with nothing started
    bool closing_ = false;            // told to close; no further input counts
    bool escapeDown_ = false;         // Escape was pressed in this window, not in a box now closed
    bool picturesReady_ = false;      // the bands' pictures are made
    // When the item on screen appeared, on the monotonic clock; empty while no item is to be timed.
    std::optional<qint64> shownAt_;
};

extern TPresentationForm* PresentationForm;

} // namespace korva
