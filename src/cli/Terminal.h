#pragma once
// What a command shows while it runs, beside what it prints: a progress line on stderr when stderr is a
// terminal (nothing when it is a file or a pipe, where it would only be noise).

#include <chrono>
#include <string>

namespace korva::cli {

// "korva store copy: 1234 von 10000 Fällen" on one line of stderr, redrawn at most a few times a second
// and ended when the work is done.
class ProgressLine {
public:
    // `what` begins the line ("korva store copy"); `unit` names what is counted ("Fällen").
    ProgressLine(std::string what, std::string unit);
    ~ProgressLine();
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    void Show(int done, int total);

private:
    std::string what_;
    std::string unit_;
    bool shown_ = false;
    bool terminal_ = false;
    std::chrono::steady_clock::time_point last_{};
};

} // namespace korva::cli
