#pragma once

#include <string>

#include "shell/app_handle.hpp"
#include "shell/encoding/data_url.hpp"
#include "shell/task_command.hpp"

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

// Task bodies of the three asynchronous capture commands: they read their own arguments
// and give the reply. Run on a task thread.
shell::Result<shell::ReplyValue> capture_region_body(shell::TaskCall& call);
shell::Result<shell::ReplyValue> capture_fullscreen_body(shell::TaskCall& call);
shell::Result<shell::ReplyValue> cancel_capture_body(shell::TaskCall& call);

inline constexpr char kCaptureTaskFailed[] = "capture task failed: ";
inline constexpr shell::TaskCommand kCaptureRegionCommand{kCaptureTaskFailed, capture_region_body};
inline constexpr shell::TaskCommand kCaptureFullscreenCommand{kCaptureTaskFailed,
                                                              capture_fullscreen_body};
inline constexpr shell::TaskCommand kCancelCaptureCommand{kCaptureTaskFailed, cancel_capture_body};

// The web process of the pages ended: an overlay capture under way ends as a cancel
// would (overlay hidden, main window shown, `capturing` cleared); otherwise nothing
// changes. UI thread.
void end_capture_of_lost_pages(shell::AppHandle& app);

}  // namespace host
