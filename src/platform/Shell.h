#pragma once
// The desktop shell: hiding the taskbar while the program covers the screen, and taking the
// foreground. On Windows these are the shell's own calls; elsewhere there is no taskbar window, so
// hiding and showing do nothing and taking the foreground raises and activates the window.
// A taskbar that was hidden comes back on every way the program ends, a crash included.

class QWidget;

namespace korva::platform {

// Finds the taskbar and hides it; returns whether there was one. Installs the guards that show it
// again at exit, on a fatal signal or on an unhandled exception.
bool HideTaskbar();
// Shows the taskbar again if this program hid it.
void ShowTaskbar();
// Whether this program has the taskbar hidden now.
bool TaskbarHidden();

// Brings the window's program to the foreground, even when another program has it.
void TakeForeground(QWidget* window);

// For tests: how often each operation was called.
struct ShellLog {
    int hides = 0;
    int shows = 0;
    int foregrounds = 0;
};
const ShellLog& GetShellLog();
void ResetShellLog();

} // namespace korva::platform
