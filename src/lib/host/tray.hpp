#pragma once

#include "shell/app_handle.hpp"

namespace host {

// Builds the notification-area icon and its menu. UI thread, once, from the setup step.
shell::Status setup_tray(shell::AppHandle& app);

void handle_tray_menu_event(shell::AppHandle& app, const shell::TrayMenuEvent& event);
void handle_tray_icon_event(shell::AppHandle& app, const shell::TrayIconEvent& event);

}  // namespace host
