/*
 * Gathers text in memory and, given a file descriptor, passes it on whenever at least 256 KiB are
 * pending. Text goes from append through Flush to the descriptor, and Close flushes the rest
 * before giving the descriptor up. The first error is kept and ends all further writing.
 */
#include "cli/Output.h"

#include "io/FileAccess.h"

#include <algorithm>
#include <cerrno>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

namespace korva::cli {

namespace {

// Large enough that a write costs little, small enough that the output never weighs on the memory.
constexpr std::size_t PieceSize = 256 * 1024;

} // namespace

void Output::append(const char* data, std::size_t size) {
    used_ = used_ || size > 0;
    if (Failed()) {
        return; // nothing more arrives anyway; the command learns it from Flush
    }
    pending_.append(data, size);
    if (fd_ >= 0 && pending_.size() >= PieceSize) {
        Flush();
    }
}

bool Output::Flush() {
    if (fd_ < 0 || Failed()) {
        return !Failed();
    }
    // The descriptor leads to /dev/null, where a write would succeed, so the error is set by hand,
    // and only if there was something to write.
    if (closed_ && !pending_.empty()) {
        error_ = EBADF;
    }
    std::size_t done = 0;
    while (!Failed() && done < pending_.size()) {
#ifdef Q_OS_WIN
        const int n = ::_write(fd_, pending_.data() + done,
                               static_cast<unsigned>(std::min<std::size_t>(pending_.size() - done, 1u << 30)));
#else
        // A write may take only part: if 200000 of 300000 bytes go out, the next round offers the
        // remaining 100000.
        const ssize_t n = ::write(fd_, pending_.data() + done, pending_.size() - done);
#endif
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            // A write that returns 0 sets no errno, so EIO stands in; otherwise the loop would
            // have no error to end on.
            error_ = n < 0 ? errno : EIO;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    // Emptied after a failure too, since the rest will not be sent.
    pending_.clear();
    return !Failed();
}

bool Output::Close() {
    if (fd_ < 0) {
        return !Failed();
    }
    Flush();
#ifdef Q_OS_WIN
    const bool closed = ::_close(fd_) == 0;
#else
    const bool closed = ::close(fd_) == 0 || errno == EINTR;
#endif
    if (!closed && !Failed() && !closed_) {
        error_ = errno;
    }
    fd_ = -1;
    return !Failed();
}

QString Output::FailureReason() const {
    return Failed() ? io::SystemErrorText(error_) : QString();
}

} // namespace korva::cli
