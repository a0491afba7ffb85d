/*
 * Answers questions about screen, date and time, and blocks the thread for pauses. Each value
 * comes from the system unless its optional override is set. The overrides are plain globals
 * without a lock. Pause and MonotonicMs are linked: a pause also moves an overridden clock on.
 */
#include "platform/Screen.h"

#include <QDate>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QThread>

namespace korva::platform {

namespace {
std::optional<QSize> g_screen;
std::optional<QString> g_today;
std::optional<int> g_pause;
int g_pauseCount = 0;
std::optional<qint64> g_monotonic;

QSize PrimarySize() {
    if (g_screen) {
        return *g_screen;
    }
    const QScreen* s = QGuiApplication::primaryScreen();
    // Without any screen a size of 1024 by 768 is assumed.
    return s != nullptr ? s->geometry().size() : QSize(1024, 768);
}
} // namespace

int ScreenWidth() {
    return PrimarySize().width();
}
int ScreenHeight() {
    return PrimarySize().height();
}
void SetScreenSizeOverride(std::optional<QSize> size) {
    g_screen = size;
}

QString TodayShortDate() {
    if (g_today) {
        return *g_today;
    }
    return QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
}
void SetTodayOverride(std::optional<QString> text) {
    g_today = std::move(text);
}

void Pause(int milliseconds) {
    ++g_pauseCount;
    // The clock moves by the time asked for, not by the override: at 1000 with an override of 0,
    // Pause(250) returns at once and the clock reads 1250.
    if (g_monotonic && milliseconds > 0) {
        *g_monotonic += milliseconds;
    }
    const int ms = g_pause ? *g_pause : milliseconds;
    if (ms > 0) {
        QThread::msleep(static_cast<unsigned long>(ms));
    }
}
void SetPauseOverride(std::optional<int> milliseconds) {
    g_pause = milliseconds;
}
int PauseCount() {
    return g_pauseCount;
}

qint64 MonotonicMs() {
    if (g_monotonic) {
        return *g_monotonic;
    }
    // Started by the first reading, which is therefore close to 0.
    static QElapsedTimer started = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return started.elapsed();
}
void SetMonotonicOverride(std::optional<qint64> ms) {
    g_monotonic = ms;
}

} // namespace korva::platform
