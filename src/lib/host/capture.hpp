#pragma once

#include <string>

#include "shell/app_handle.hpp"
#include "shell/command.hpp"

namespace host {

// Opens the selection overlay unless a capture is already under way (then: success,
// nothing happens). Any thread.
shell::Status open_capture_overlay(shell::AppHandle& app);

// UI thread, when a mouse button goes down on the overlay: keeps the primary screen as it
// is now, before the page can draw a selection over it, so the region is cut from a
// picture that holds no part of the selection. The first press of an overlay capture
// takes the copy; the capture's end (hand-over, cancel, the next opening) drops it.
void freeze_screen_under_overlay(shell::AppHandle& app);

// Hands a finished picture to the main page: hides the overlay and the bubble, shows the
// main window and sends `capture-result`. Any thread.
shell::Status finish_capture(shell::AppHandle& app, std::string data_url);

// Task bodies of the three asynchronous capture commands: they read their own arguments
// and reply once on the request's channel. Run on a task thread.
void capture_region_command(shell::CommandRequest request);
void capture_fullscreen_command(shell::CommandRequest request);
void cancel_capture_command(shell::CommandRequest request);

}  // namespace host
