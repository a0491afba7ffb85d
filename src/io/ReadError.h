#pragma once
// What every reader of the program says when a file cannot be taken: the file, the line where one line
// is to blame, and the German message for the user, which names both. Readers return it as
// std::optional<ReadError>: nothing when the file was read.

#include <QString>

namespace korva::io {

struct ReadError {
    QString file;    // the file as the message names it
    int line = 0;    // 1-based; 0 when no one line is to blame
    QString message; // German, whole: what the user is shown
};

} // namespace korva::io
