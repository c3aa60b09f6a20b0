#pragma once

#include "shell/app_handle.hpp"
#include "shell/tray.hpp"

namespace shell {

// UI thread only. Puts the notification-area icon up: as a StatusNotifierItem when the
// session bus has a StatusNotifierWatcher, else in the X11 system tray (XEmbed). With
// neither, the icon waits for an X11 tray to appear and the call still succeeds, so the
// application stays usable without one. The icon lives until the process ends; the
// handlers are called on the UI thread.
Status build_platform_tray(AppHandle& app, const TraySpec& spec, TrayMenuHandler on_menu,
                           TrayIconHandler on_icon);

}  // namespace shell
