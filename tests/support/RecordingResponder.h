#pragma once
// A dialog responder for tests: records every box and file dialog and answers from queues
// (a box with no queued answer gets its first offered button: OK, or Yes for Yes/No).
// Install it for the lifetime of a test; it uninstalls itself.

#include "platform/Dialogs.h"

#include <QList>
#include <QStringList>

#include <deque>
#include <functional>

namespace korva::platform {

class RecordingResponder : public DialogResponder {
public:
    RecordingResponder() : previous_(CurrentDialogResponder()) { SetDialogResponder(this); }
    ~RecordingResponder() override { SetDialogResponder(previous_); }
    RecordingResponder(const RecordingResponder&) = delete;
    RecordingResponder& operator=(const RecordingResponder&) = delete;

    MessageButton Message(const MessageRequest& request) override {
        messages.append(request);
        if (onMessage) {
            onMessage(request);
        }
        if (!answers.empty()) {
            const MessageButton a = answers.front();
            answers.pop_front();
            return a;
        }
        if (request.buttons & static_cast<int>(MessageButton::Ok)) {
            return MessageButton::Ok;
        }
        if (request.buttons & static_cast<int>(MessageButton::Yes)) {
            return MessageButton::Yes;
        }
        return MessageButton::None;
    }

    QString File(const FileRequest& request) override {
        files.append(request);
        if (paths.empty()) {
            return {};
        }
        QString p = paths.front();
        paths.pop_front();
        return p;
    }

    QStringList Texts() const {
        QStringList t;
        for (const MessageRequest& m : messages) {
            t << m.text;
        }
        return t;
    }

    QList<MessageRequest> messages;
    QList<FileRequest> files;
    std::deque<MessageButton> answers;                    // answers to the next boxes, in order
    std::deque<QString> paths;                            // paths for the next file dialogs; empty string = cancel
    std::function<void(const MessageRequest&)> onMessage; // runs while the box is "open"

private:
    DialogResponder* previous_;
};

} // namespace korva::platform
