#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/app_handle.hpp"

namespace host {

// "Ctrl + Shift + F12" -> "CTRL+SHIFT+F12", or the refusal text.
shell::Result<std::string> normalize_shortcut(std::string_view text);

// Swaps the registered system-wide shortcut (null switches it off). UI thread.
shell::Status apply_background_shortcut(shell::AppHandle& app, std::optional<std::string> shortcut);

// The hotkey handler: a press opens the capture overlay, a release does nothing.
void on_global_shortcut(shell::AppHandle& app, const std::string& combination,
                        shell::ShortcutState state);

}  // namespace host
