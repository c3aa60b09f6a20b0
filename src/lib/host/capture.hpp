#pragma once

#include <string>

#include "shell/app_handle.hpp"
#include "shell/command.hpp"
#include "shell/data_url.hpp"

namespace host {

// Opens the selection overlay unless a capture is already under way (then: success,
// nothing happens). Any thread.
shell::Status open_capture_overlay(shell::AppHandle& app);

// Hands a finished picture to the main page: hides the overlay and the bubble, shows the
// main window and sends `capture-result`. Any thread.
shell::Status finish_capture(shell::AppHandle& app, shell::DataUrl data_url);

// Task bodies of the three asynchronous capture commands: they read their own arguments
// and reply once on the request's channel. Run on a task thread.
void capture_region_command(shell::CommandRequest request);
void capture_fullscreen_command(shell::CommandRequest request);
void cancel_capture_command(shell::CommandRequest request);

// The web process of the pages ended: an overlay capture under way ends as a cancel
// would (overlay hidden, main window shown, `capturing` cleared); otherwise nothing
// changes. UI thread.
void end_capture_of_lost_pages(shell::AppHandle& app);

}  // namespace host
