#pragma once
// What a command shows while it runs, beside what it prints at its end: a progress line on stderr when
// stderr is a terminal (nothing when it is a file or a pipe, where it would only be noise), and output
// that goes to stdout as it is made, so that a table of any size needs no more memory than a piece.

#include <chrono>
#include <string>

namespace korva::cli {

// Lets `out` go to stdout as it grows (FlushOutput), as when the program runs for real; tests that
// collect it (Execute) leave this off.
void StreamOutput(bool on);
// Writes what `out` holds to stdout and empties it, when streaming; else leaves it to the end.
void FlushOutput(std::string& out);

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
