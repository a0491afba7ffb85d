#pragma once
// Message boxes and file dialogs. Every window goes through these functions, so that tests can
// install a responder that records each box and answers it instead of a person.
//
// File filters are written as "Description|*.EXT|Description|*.EXT", pairs joined by bars.

#include <QString>
#include <QStringList>
#include <QWidget>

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
QString GetOpenFileName(QWidget* parent, const QString& filter, const QString& folder = {});
QString GetSaveFileName(QWidget* parent, const QString& filter, const QString& suggested = {});
// An existing folder, starting in `folder`; empty when cancelled.
QString GetExistingFolder(QWidget* parent, const QString& folder = {});

// "SD - Skalen (*.SKA)|*.SKA" -> "SD - Skalen (*.SKA *.ska)" lines for the toolkit's dialogs: one pattern
// list each, in either case; "*.*" is every file.
QStringList ToolkitFilters(const QString& filter);

} // namespace korva::platform
