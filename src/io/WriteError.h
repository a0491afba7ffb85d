#pragma once
// What every writer of the program says when a file could not be written: the file, why (a sentence
// without the file's name, for a message that names the file in its own way), and the German message
// for the user, which names both. Writers return it as std::optional<WriteError>: nothing when the file
// was written, as the readers return std::optional<ReadError>.

#include <QString>

namespace korva::io {

struct WriteError {
    QString file;    // the path that was to be written
    QString reason;  // German sentence without the file's name: "Das ist ein Ordner, keine Datei."
    QString message; // German, whole: what the user is shown
};

} // namespace korva::io
