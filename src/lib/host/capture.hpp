#pragma once

#include <string>

#include "shell/app_handle.hpp"
#include "shell/encoding/data_url.hpp"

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
shell::Status finish_capture(shell::AppHandle& app, shell::DataUrl data_url);

// Ends an overlay capture as the page's cancel does: `capturing` cleared, the frozen
// screen dropped, the overlay hidden, the main page told, the main window shown. Any
// thread.
shell::Status cancel_overlay_capture(shell::AppHandle& app);

// The web process of the pages ended: an overlay capture under way ends as a cancel
// would (overlay hidden, main window shown, `capturing` cleared); otherwise nothing
// changes. UI thread.
void end_capture_of_lost_pages(shell::AppHandle& app);

}  // namespace host
