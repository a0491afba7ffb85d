#pragma once
// Reading files that come from outside, and naming files and system errors in German messages.
//
// Every reader of the program goes through ReadRegularFile: a FIFO, a device, a socket or a folder is
// refused before it is opened (after following links), so that nothing hangs in open() or reads a
// device without end, and no more than the reader's limit plus one byte is ever read.

#include <QByteArray>
#include <QByteArrayView>
#include <QLatin1String>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace korva::io {

// `text` with every control character (C0, DEL, C1) written as \xNN, so that a file name or a text
// from a file cannot garble a message box or the terminal.
QString EscapeControls(const QString& text);

// Bytes from the system (a file name, an argument) that need not be valid UTF-8, as a message shows them:
// valid UTF-8 as text, every other byte and every control character written as \xNN.
QString EscapeBytes(QByteArrayView bytes);

// Which file `path` is, links followed, so that two names of one file (a link, a hard link, "a/../a")
// compare equal; empty when there is no such file.
QString FileIdentity(const QString& path);

// Whether both paths lead to one existing file (links followed).
bool SameFile(const QString& a, const QString& b);

// The names in `folder` ending in `suffix` (any letter case) that are not valid UTF-8, as EscapeBytes
// shows them: the program cannot name such a file to the system, so it says so instead of passing it by.
QStringList UndecodableNamesIn(const QString& folder, QLatin1String suffix);

// The first control character of `text` (C0 or C1) other than tab (and other than line feed and
// carriage return when `lineBreaksAllowed`), or -1 when there is none.
qsizetype FindControlCharacter(const QString& text, bool lineBreaksAllowed);
// `text` with every control character (C0, C1) but tab turned into a blank: what the program takes from
// its own edit fields, so that it never writes a text that its readers would refuse.
QString BlankControls(const QString& text);
// "enthält ein Steuerzeichen (\x1b)": the end of a sentence naming a text field.
QString ControlCharacterText(QChar ch);

// A German sentence for a system error number (errno), ending in a full stop.
QString SystemErrorText(int error);

// What a path names after following links.
enum class FileKind { Missing, Regular, Folder, Fifo, Device, Socket, Other };
FileKind KindOfFile(const QString& path);
// "Das ist eine benannte Pipe (FIFO), keine gewöhnliche Datei." for anything but Missing and Regular.
QString NotRegularText(FileKind kind);

struct FileRead {
    enum class Status { Ok, Missing, NotRegular, TooLarge, Failed };
    Status status = Status::Failed;
    FileKind kind = FileKind::Missing;
    QByteArray bytes; // the whole file when Ok
    QString reason;   // German sentence without the file's name; empty when Ok or TooLarge
};

// Reads the regular file at `path` (links followed) if it holds at most `maxBytes` bytes. Anything else
// is refused without being opened; a file that grows past the limit while it is read is refused too.
FileRead ReadRegularFile(const QString& path, qint64 maxBytes);
// The message for a file that ReadRegularFile did not read, the same words for the same fault in every
// reader: `shown` names the file as the reader's other messages do, `content` says what it was to hold
// ("eine Liste"), `maxBytes` is the reader's limit.
QString ReadFailureText(const FileRead& read, const QString& shown, QStringView content, qint64 maxBytes);
// The first `count` bytes of a regular file (all of a shorter one); empty for anything else.
QByteArray ReadFileStart(const QString& path, qint64 count);

} // namespace korva::io
