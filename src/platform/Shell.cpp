/*
 * Hides and shows the Windows taskbar, and brings a window to the front. HideTaskbar remembers the
 * taskbar's handle, which ShowTaskbar and the guards for exit, signals and unhandled exceptions
 * use to show it again. Each public operation is counted in g_log before anything else, so calls
 * that change nothing count too.
 */
#include "platform/Shell.h"

#include <QApplication>
#include <QWidget>

#include <csignal>
#include <cstdlib>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace korva::platform {

namespace {
ShellLog g_log;
bool g_hidden = false;
bool g_guardsInstalled = false;

#ifdef Q_OS_WIN
HWND g_taskbar = nullptr;

// The handle is kept after showing, so this can run several times; showing a visible window
// changes nothing.
void RestoreTaskbarNow() {
    if (g_taskbar != nullptr) {
        ShowWindow(g_taskbar, SW_SHOW);
    }
}

LONG WINAPI OnUnhandledException(EXCEPTION_POINTERS*) {
    RestoreTaskbarNow();
    // Passes the exception on to the usual handling, so the crash is still reported as one.
    return EXCEPTION_CONTINUE_SEARCH;
}
#else
void RestoreTaskbarNow() {}
#endif

extern "C" void OnFatalSignal(int sig) {
    RestoreTaskbarNow();
    // With the default action back in place, raising the signal again ends the process by it
    // rather than coming back here.
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

// Runs its body once, as every further call would add another exit handler.
void InstallGuards() {
    if (g_guardsInstalled) {
        return;
    }
    g_guardsInstalled = true;
    std::atexit([] { RestoreTaskbarNow(); });
    for (int sig : {SIGABRT, SIGSEGV, SIGILL, SIGFPE, SIGTERM}) {
        std::signal(sig, OnFatalSignal);
    }
#ifdef Q_OS_WIN
    SetUnhandledExceptionFilter(OnUnhandledException);
#endif
}
} // namespace

bool HideTaskbar() {
    ++g_log.hides;
#ifdef Q_OS_WIN
    g_taskbar = FindWindowW(L"Shell_TrayWnd", nullptr);
    if (g_taskbar == nullptr) {
        return false;
    }
    // The guards come before the hiding, so that the taskbar is not hidden without them.
    InstallGuards();
    ShowWindow(g_taskbar, SW_HIDE);
    g_hidden = true;
    return true;
#else
    // No taskbar window here; the guards are still installed so that every platform ends alike.
    InstallGuards();
    g_hidden = true;
    return false;
#endif
}

void ShowTaskbar() {
    ++g_log.shows;
    if (!g_hidden) {
        return;
    }
    RestoreTaskbarNow();
    g_hidden = false;
}

bool TaskbarHidden() {
    return g_hidden;
}

void TakeForeground(QWidget* window) {
    ++g_log.foregrounds;
    if (window == nullptr) {
        return;
    }
#ifdef Q_OS_WIN
    const DWORD own = GetCurrentThreadId();
    const DWORD foreground = GetWindowThreadProcessId(GetForegroundWindow(), nullptr);
    // Windows restricts who may take the foreground; sharing input with the thread that holds it
    // helps the request through. The link is undone right after.
    const bool attached = foreground != own && AttachThreadInput(foreground, own, TRUE);
    SetForegroundWindow(reinterpret_cast<HWND>(window->window()->winId()));
    if (attached) {
        AttachThreadInput(foreground, own, FALSE);
    }
#else
    // Raising the main window over an open modal window or message box would hide that box where
    // no window manager keeps it in front.
    if (QApplication::activeModalWidget() == nullptr) {
        window->window()->raise();
        window->window()->activateWindow();
    }
#endif
}

const ShellLog& GetShellLog() {
    return g_log;
}
void ResetShellLog() {
    g_log = ShellLog{};
}

} // namespace korva::platform
