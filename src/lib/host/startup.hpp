#pragma once

#include "shell/app_handle.hpp"

namespace host {

// Assembles the application on the desktop shell and runs its event loop. Returns only
// if the loop could not be run (after a fatal message); the process normally ends from
// inside the loop with the requested exit code.
void run();

// The setup step: the hidden capture and floating windows, then the tray icon.
shell::Status setup_app(shell::AppHandle& app);

}  // namespace host
