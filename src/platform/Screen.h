#pragma once
// The screen's size in logical pixels, and today's date and the blocking pause. Tests set fixed values.

#include <QSize>
#include <QString>

#include <optional>

namespace korva::platform {

int ScreenWidth();
int ScreenHeight();
// nullopt: the primary screen's size.
void SetScreenSizeOverride(std::optional<QSize> size);

// Today's date in the German form dd.MM.yyyy, whatever the system's locale: the program's texts are
// German, and the date fields hold 10 characters.
QString TodayShortDate();
// For tests: a fixed text for today's date (nullopt: the real date).
void SetTodayOverride(std::optional<QString> text);

// Blocks the user-interface thread for the given milliseconds; input that arrives meanwhile waits in
// the event queue and is handled afterwards.
void Pause(int milliseconds);
// For tests: every pause lasts this long instead (typically 0). nullopt: as asked.
void SetPauseOverride(std::optional<int> milliseconds);
// How many pauses were asked for since the start (for tests).
int PauseCount();

} // namespace korva::platform
