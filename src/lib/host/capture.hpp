#pragma once

#include <string>

#include "shell/app_handle.hpp"
#include "shell/encoding/data_url.hpp"

namespace host {

// Opens the selection overlay unless a capture is already under way (then: success,
// nothing happens). Any thread. Once the main window and the bubble are hidden and off the
// screen, the primary screen is kept as it is then: the overlay shows that copy under its
// page and the region is cut from it, so the picture holds none of the app's windows. The
// capture's end (hand-over, cancel, a lost page process) drops the copy once the overlay
// is hidden.
shell::Status open_capture_overlay(shell::AppHandle& app);

// Returns once the windows hidden so far are off the screen (see
// AppHandle::settle_hidden_windows); a failure to tell is logged and the screen is read
// anyway. Any thread.
void wait_until_hidden_windows_are_off_screen(shell::AppHandle& app);

// Hands a finished picture to the main page: hides the overlay and the bubble, shows the
// main window and sends `capture-result`. Any thread.
shell::Status finish_capture(shell::AppHandle& app, shell::DataUrl data_url);

// Ends an overlay capture as the page's cancel does: `capturing` cleared, the overlay
// hidden, the kept screen dropped, the main page told, the main window shown. Any
// thread.
shell::Status cancel_overlay_capture(shell::AppHandle& app);

// Pays the capture's first-use costs on the runtime (a throwaway picture of the primary
// screen) and readies the pages for pictures of its size, so that the user's first capture is
// as quick as the later ones; only the first call does. Called when the overlay opens (the
// user's press and drag leave it time) and when the bubble shows (its screen button captures
// at once), not at start: an app that only shows its main window holds none of that memory.
// Any thread.
void warm_up_capture(shell::AppHandle& app);

// The web process of the pages ended: an overlay capture under way ends as a cancel
// would (overlay hidden, main window shown, `capturing` cleared); otherwise nothing
// changes. UI thread.
void end_capture_of_lost_pages(shell::AppHandle& app);

}  // namespace host
