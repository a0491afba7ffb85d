#pragma once
// One fixture for the tests of windows: a screen of the size the test asks for, the rating display's
// pause at 0, the monotonic clock standing at 0 until the test moves it, the case state fresh as at
// start-up, message boxes and file dialogs answered by a recording responder, and the windows under
// test, made once the screen is set and pointed at by the program's window pointers; at the end the
// windows go (the newest first), their pointers are cleared and the screen, the pause and the clock
// are the system's again.

#include "case/CaseState.h"
#include "platform/Screen.h"

#include "RecordingResponder.h"

#include <QSize>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

namespace korva::test {

class GuiTest : public ::testing::Test {
protected:
    explicit GuiTest(QSize screen = QSize(1920, 1080)) : screen_(screen) {}

    void SetUp() override {
        platform::SetScreenSizeOverride(screen_);
        platform::SetPauseOverride(0);
        platform::SetMonotonicOverride(0);
        cases::ResetCaseState();
    }

    void TearDown() override {
        while (!windows_.empty()) {
            windows_.back()();
            windows_.pop_back();
        }
        platform::SetScreenSizeOverride(std::nullopt);
        platform::SetPauseOverride(std::nullopt);
        platform::SetMonotonicOverride(std::nullopt);
        // The exit command releases the state; the next test of the program finds it as at start-up.
        if (CaseData == nullptr) {
            cases::CreateCaseState();
        }
    }

    // A window made now (of type Made, or of the pointer's type), destroyed at the end of the test.
    template <typename Made, typename... Args> Made& Make(Args&&... args) {
        auto window = std::make_shared<Made>(std::forward<Args>(args)...);
        windows_.push_back([window]() mutable { window.reset(); });
        return *window;
    }

    // A window made now, with the program's pointer `global` at it until the end of the test.
    template <typename Made = void, typename Pointee, typename... Args>
    auto& Install(Pointee*& global, Args&&... args) {
        using Window = std::conditional_t<std::is_void_v<Made>, Pointee, Made>;
        Window& window = Make<Window>(std::forward<Args>(args)...);
        global = &window;
        windows_.back() = [destroy = std::move(windows_.back()), &global] {
            global = nullptr;
            destroy();
        };
        return window;
    }

    platform::RecordingResponder responder;

private:
    QSize screen_;
    std::vector<std::function<void()>> windows_;
};

} // namespace korva::test
