#pragma once

namespace korva {

// Starts the windowed program: case state, the seven windows, the event loop.
int RunWindows(int argc, char** argv);

} // namespace korva
