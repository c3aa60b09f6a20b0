#pragma once

#include <chrono>

#include "shell/app_handle.hpp"

namespace host {

// Sent to the pages before a quit that no page asked for (the tray's "Salir"): the main page
// writes what it still holds and then calls quit_app.
inline constexpr char kQuitRequestedEvent[] = "quit-requested";

// How long such a quit waits for the main page's quit_app before it ends the process anyway.
inline constexpr std::chrono::milliseconds kQuitWait{4000};

// Asks the main page to quit and ends the process when the page does, or after `wait`; at once
// when there is no main window or the event cannot be sent. A second call while the first one
// waits changes nothing. Any thread.
void request_quit(shell::AppHandle& app, std::chrono::milliseconds wait = kQuitWait);

// Ends the process with code 0, ending a quit that waits for the page too. Any thread.
void quit_now(shell::AppHandle& app);

}  // namespace host
