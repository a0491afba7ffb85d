/*
 * Draws a progress line on stderr by overwriting it in place. The constructor asks once whether
 * stderr is a terminal, Show skips or redraws, and the destructor ends the line if one was drawn.
 */
#include "cli/Terminal.h"

#include <cstdio>

#ifdef _WIN32
#include <io.h>
#define korva_isatty _isatty
#define korva_fileno _fileno
#else
#include <unistd.h>
#define korva_isatty isatty
#define korva_fileno fileno
#endif

namespace korva::cli {

ProgressLine::ProgressLine(std::string what, std::string unit)
    : what_(std::move(what)), unit_(std::move(unit)), terminal_(korva_isatty(korva_fileno(stderr)) != 0) {}

ProgressLine::~ProgressLine() {
    if (shown_) {
        std::fputs("\n", stderr);
        std::fflush(stderr);
    }
}

void ProgressLine::Show(int done, int total) {
    if (!terminal_) {
        return;
    }
    const auto now = std::chrono::steady_clock::now();
    // The first call and a call with done == total pass the 200 ms limit, so the line appears at
    // once and ends on the final count.
    if (shown_ && done < total && now - last_ < std::chrono::milliseconds(200)) {
        return;
    }
    last_ = now;
    shown_ = true;
    const std::string line = what_ + ": " + std::to_string(done) + " von " + std::to_string(total) + " " + unit_;
    std::fprintf(stderr, "\r%s\x1b[K", line.c_str());
    std::fflush(stderr);
}

} // namespace korva::cli
