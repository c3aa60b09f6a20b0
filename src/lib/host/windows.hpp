#pragma once

#include <memory>

#include "shell/app_handle.hpp"

namespace host {

// The hidden overlay and bubble windows, and the moves between foreground and
// background. Each returns the framework error's display text on failure.
shell::Result<std::shared_ptr<shell::Window>> create_capture_window(shell::AppHandle& app);
shell::Result<std::shared_ptr<shell::Window>> create_floating_window(shell::AppHandle& app);

// May be called from any thread.
shell::Status show_main_window(shell::AppHandle& app);
shell::Status hide_floating(shell::AppHandle& app);

// UI thread.
shell::Status go_to_background(shell::AppHandle& app);

}  // namespace host
