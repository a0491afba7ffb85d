#pragma once
// Where a command's output goes: standard output and standard error of the program, written piece by
// piece as the command produces them, or texts kept in memory for the callers of Execute (the tests).
// A command of hundreds of megabytes (export --long, compare of a thousand cases) thus needs no more
// memory for its output than one piece, and a write that fails (a full disk, /dev/full, a closed
// stream) is noticed, so that the program ends with a message and status 1 instead of 0.

#include <QString>

#include <cstddef>
#include <string>
#include <string_view>

namespace korva::cli {

class Output {
public:
    // Keeps everything in memory (Text()).
    Output() = default;
    // Writes to the file descriptor `fd` whenever a piece is full, and in Flush; `closed`: the stream
    // was closed when the program started (and is held by /dev/null), so any write fails.
    explicit Output(int fd, bool closed = false) : fd_(fd), closed_(closed) {}
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    Output& operator+=(std::string_view text) {
        append(text.data(), text.size());
        return *this;
    }
    Output& operator+=(const std::string& text) { return *this += std::string_view(text); }
    Output& operator+=(const char* text) { return *this += std::string_view(text); }
    Output& operator+=(char ch) { return *this += std::string_view(&ch, 1); }
    void append(const char* data, std::size_t size);

    // Writes what is pending. False once a write has failed; nothing is written after that.
    bool Flush();
    // Flushes and closes the file descriptor: some file systems (NFS) report a failed write only then.
    bool Close();
    bool Failed() const { return error_ != 0; }
    // Why the first write failed, a German sentence; empty while none did.
    QString FailureReason() const;
    // Whether anything was given to this output (written or not).
    bool Used() const { return used_; }
    // What a collecting output holds.
    const std::string& Text() const { return pending_; }

private:
    int fd_ = -1; // -1: collects
    bool closed_ = false;
    std::string pending_;
    int error_ = 0; // errno of the first failed write
    bool used_ = false;
};

} // namespace korva::cli
