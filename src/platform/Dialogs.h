#pragma once
// Message boxes and file dialogs. Every window goes through these functions, so that tests can
// install a responder that records each box and answers it instead of a person.
//
// File filters are written as "Description|*.EXT|Description|*.EXT", pairs joined by bars.

#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>

class QFileDialog;

namespace korva::platform {

enum class MessageType { Information, Warning, Error, Confirmation, Plain };

enum class MessageButton : int { None = 0, Ok = 1, Yes = 2, No = 4, Cancel = 8 };
inline constexpr int ButtonsOk = static_cast<int>(MessageButton::Ok);
inline constexpr int ButtonsYesNo = static_cast<int>(MessageButton::Yes) | static_cast<int>(MessageButton::No);

// Where a box appears: the toolkit's choice, centred on the screen, or horizontally centred with its
// top edge a given number of pixels below the top of the screen.
struct Placement {
    enum Kind { Default, ScreenCentre, TopCentre } kind = Default;
    int top = 0;
    static Placement Centred() { return {ScreenCentre, 0}; }
    static Placement AtTop(int top) { return {TopCentre, top}; }
};

struct MessageRequest {
    MessageType type = MessageType::Information;
    QString text;
    int buttons = ButtonsOk;
    Placement placement;
    bool noByDefault = false; // Ja/Nein with Nein as the default button
};

struct FileRequest {
    bool save = false;
    QString filter;      // in the bar form above
    QString suggested;   // proposed file name (save) or folder
    bool folder = false; // a folder is chosen, not a file
    QString title;       // the dialog's title
};

// Answers boxes and file dialogs in place of a person. Returns the button pressed (Escape in a
// Yes/No box counts as No), or the chosen path (empty: cancelled).
class DialogResponder {
public:
    virtual ~DialogResponder() = default;
    virtual MessageButton Message(const MessageRequest& request) = 0;
    virtual QString File(const FileRequest& request) = 0;
};

// nullptr restores the real dialogs.
void SetDialogResponder(DialogResponder* responder);
DialogResponder* CurrentDialogResponder();

MessageButton ShowMessage(MessageType type, const QString& text, int buttons = ButtonsOk, Placement placement = {},
                          QWidget* parent = nullptr);
// A question with Ja and Nein for a step that cannot be undone: Nein is the default button, so that
// Enter does not take the step.
MessageButton AskNoByDefault(const QString& text, QWidget* parent = nullptr);
// File dialogs titled "Öffnen" and "Speichern unter" unless `title` names the command. They always
// open where they are asked to: a proposed folder that does not exist gives way to its nearest existing
// parent, never to the folder used last (which may belong to another study).
QString GetOpenFileName(QWidget* parent, const QString& filter, const QString& folder = {}, const QString& title = {});
QString GetSaveFileName(QWidget* parent, const QString& filter, const QString& suggested = {},
                        const QString& title = {});
// An existing folder, starting in `folder`; empty when cancelled.
QString GetExistingFolder(QWidget* parent, const QString& folder = {});

// Where a dialog proposed at `path` (a file, or a folder when `isFolder`) starts: the path itself when
// its folder exists, else the same file name in the nearest existing folder above, else the home folder.
QString ExistingStart(const QString& path, bool isFolder);

// The file dialog the functions above show: Qt's own (outside Windows), German whatever the system's
// locale, its columns as wide as their contents, starting at ExistingStart of `start`.
std::unique_ptr<QFileDialog> MakeFileDialog(QWidget* parent, const QString& title, const QString& filter,
                                            const QString& start, bool folder, bool save);

// "SD - Skalen (*.SKA)|*.SKA" -> "SD - Skalen (*.SKA *.ska)" lines for the toolkit's dialogs: one pattern
// list each, in either case; "*.*" is every file.
QStringList ToolkitFilters(const QString& filter);

} // namespace korva::platform
