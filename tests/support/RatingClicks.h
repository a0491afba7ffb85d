#pragma once
// The clicks of a case run through the windows: a child found by its name, the participant's answer on
// the rating display's track and the Escape that breaks the procedure off.

#include "platform/Screen.h"
#include "platform/Surface.h"
#include "rating/PresentationForm.h"
#include "rating/RatingGeometry.h"

#include <QLatin1String>
#include <QPoint>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace korva::test {

template <typename T> T* Child(QWidget* parent, const char* name) {
    T* w = parent->findChild<T*>(QLatin1String(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

// The participant answers `value` on the item on `display`, after 1000 + value ms on the fake clock.
inline void AnswerOn(TPresentationForm* display, int value) {
    platform::SetMonotonicOverride(platform::MonotonicMs() + 1000 + value);
    platform::Surface* track = display->trackIm;
    int x = 0;
    while (RatingValue(x, track->width()) != value) {
        ++x;
    }
    const QPoint at(x, track->height() / 2);
    QTest::mousePress(track, Qt::LeftButton, {}, at);
    QTest::mouseRelease(track, Qt::LeftButton, {}, at);
}

inline void EscapeOn(TPresentationForm* display) {
    QTest::keyPress(display, Qt::Key_Escape);
    QTest::keyRelease(display, Qt::Key_Escape);
}

} // namespace korva::test
