#pragma once
// Start of the windowed program: the case state, the windows, the event loop.

#include <QString>
#include <QStringList>

namespace korva {

// Starts the windowed program and returns its exit code when the main window has closed.
int RunWindows(int argc, char** argv);

// Whether the windows can be shown at all: on Linux a display must be named, or a platform chosen.
bool DisplayNamed();
// The case file named as the one argument of the windowed program (a path ending in .sed, any case),
// or an empty text.
QString CaseFileArgument(const QStringList& arguments);

// Creates the windows hidden, the main window first, and sets their global pointers.
void CreateWindows();
// The two halves of CreateWindows: the main window, and the windows that belong to it (made once;
// a further call does nothing).
void CreateMainWindow();
void CreateOtherWindows();
// Shows the main window covering the screen without a border.
void ShowMainWindow();
// The start of the windowed program once the application exists: Qt's own texts in German, the case
// state, the main window shown (the others are made by the first command), and the case file named
// on the command line (if any) opened as the open-case command opens it, once the event loop runs.
void StartWindows(const QString& caseFile);
// Destroys the windows in reverse order and clears their pointers.
void DestroyWindows();

} // namespace korva
