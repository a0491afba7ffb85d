#pragma once
// The screen's size in logical pixels, today's date, the blocking pause and a monotonic clock. Tests set
// fixed values.

#include <QSize>
#include <QString>
#include <QtGlobal>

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

// Milliseconds on a clock that only goes forward, whatever happens to the time of day; only the
// difference of two readings means anything.
qint64 MonotonicMs();
// For tests: the clock stands at this reading until it is set again, and every pause moves it on by
// the milliseconds asked for, as long as the pause would have lasted (nullopt: the real clock).
void SetMonotonicOverride(std::optional<qint64> ms);

} // namespace korva::platform
