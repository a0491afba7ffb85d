// The rating display on a screen scaled by 1.25 (1920 x 1080 device pixels, 1536 x 864 logical):
// layout and answers are in logical pixels, so the middle of the track still answers 50.
#include "RecordingResponder.h"
#include "case/CaseState.h"
#include "platform/Screen.h"
#include "rating/PresentationForm.h"

#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using namespace korva;
using cases::ResetCaseState;

// A mix-up of the two pixel kinds would change the answers: the track is 1152 logical but 1440
// device pixels wide, so a click at 576 is 50 % of the first and only 40 % of the second.
TEST(PresentationHiDpi, LayoutAndAnswersInLogicalPixels) {
    ResetCaseState();
    platform::SetPauseOverride(0);
    platform::RecordingResponder responder;
    responce& d = *CaseData;
    d.ConceptCount = 1;
    d.ScaleCount = 3;
    d.ConceptNames[1] = "MUTTER";
    for (int s = 1; s <= 3; ++s) {
        d.ScaleNames[s] = "LUSTIG-TRAURIG";
    }

    ASSERT_EQ(platform::ScreenWidth(), 1536) << "the test screen is not scaled";
    ASSERT_EQ(platform::ScreenHeight(), 864);
    TPresentationForm form;
    // An eighth of the width (1536 / 8 = 192) stays free on either side; the track starts at half
    // the height.
    EXPECT_EQ(form.trackIm->geometry(), QRect(192, 432, 1152, 108));
    EXPECT_EQ(form.begriffIm->geometry(), QRect(0, 0, 1536, 288));

    QTimer script;
    script.setSingleShot(true);
    // Both timers start before ShowModal, so this runs once the dialog handles events. A failed
    // ASSERT leaves only the lambda, not the test.
    QObject::connect(&script, &QTimer::timeout, [&] {
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        EXPECT_DOUBLE_EQ(form.devicePixelRatio(), 1.25);
        for (const int x : {300, 576, 1151, 6}) { // practice, then three answers
            QTest::mouseClick(form.trackIm, Qt::LeftButton, {}, QPoint(x, 54));
        }
    });
    QTimer watchdog;
    watchdog.setSingleShot(true);
    // Closes a dialog still open after ten seconds, so missing answers fail the checks below
    // instead of hanging the test.
    QObject::connect(&watchdog, &QTimer::timeout, [&] { form.reject(); });
    script.start(0);
    watchdog.start(10000);
    form.ShowModal();

    EXPECT_TRUE(CaseComplete);
    EXPECT_EQ(d.Ratings[1][1], 50);
    EXPECT_EQ(d.Ratings[1][2], 100);
    EXPECT_EQ(d.Ratings[1][3], 1); // 6 / 1152 = 0.52 %
    platform::SetPauseOverride(std::nullopt);
}

} // namespace
