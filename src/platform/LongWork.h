#pragma once
// Work that may take longer than a moment (listing thousands of cases, copying them) runs on a thread of
// its own while the windows stay alive; after a moment a progress window with "Abbrechen" shows how far
// it has come, so that a quick piece of work shows nothing at all.

#include <QString>

#include <functional>

class QWidget;

namespace korva::platform {

// Tells how far the work has come (`done` of `total`; a total of 0: unknown); false once the examiner
// cancelled, and the work should stop.
using WorkProgress = std::function<bool(int done, int total)>;

// Runs `work` on another thread and returns when it has ended: true, or false when the examiner pressed
// "Abbrechen" (the work's result is then to be left unused). The progress window, modal to `parent`
// with `label` above its bar, shows once the work has taken `delayMs`.
bool RunWithProgress(QWidget* parent, const QString& label, const std::function<void(const WorkProgress&)>& work,
                     int delayMs = 300);

} // namespace korva::platform
