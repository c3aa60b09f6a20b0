#pragma once

#include <memory>

#include "shell/app_handle.hpp"
#include "shell/hotkeys.hpp"

namespace shell {

// System-wide hotkeys on the X server: every combination is grabbed on the root window,
// whatever the state of Num Lock and Caps Lock. The service keeps its own X connection
// and a watcher thread; presses and releases reach `handler` on a thread of the service
// (never the UI thread). Holding a combination gives one press. register/unregister may
// be called from any thread and wait for the X server's answer. Without an X display the
// service still exists and every call answers an error.
std::unique_ptr<HotkeyService> make_x11_hotkey_service(AppHandle& app, ShortcutHandler handler);

}  // namespace shell
