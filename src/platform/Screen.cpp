#include "platform/Screen.h"

#include <QDate>
#include <QGuiApplication>
#include <QScreen>
#include <QThread>

namespace korva::platform {

namespace {
std::optional<QSize> g_screen;
std::optional<QString> g_today;
std::optional<int> g_pause;
int g_pauseCount = 0;

QSize PrimarySize() {
    if (g_screen) {
        return *g_screen;
    }
    const QScreen* s = QGuiApplication::primaryScreen();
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

} // namespace korva::platform
