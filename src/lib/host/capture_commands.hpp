#pragma once

#include "shell/command.hpp"
#include "shell/task_command.hpp"

namespace host {

// The page's capture commands.

// `start_capture`: opens the selection overlay (see open_capture_overlay). UI thread.
void start_capture_command(shell::CommandRequest request);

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

}  // namespace host
