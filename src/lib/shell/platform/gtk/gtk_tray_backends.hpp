#pragma once

// The two ways of showing the notification-area icon, behind build_platform_tray.

#include <gio/gio.h>

#include <cstddef>
#include <memory>

#include "shell/app_handle.hpp"
#include "shell/runtime/callback_guard.hpp"
#include "shell/tray.hpp"

namespace shell::gtk {

// Where an icon reports what the user did. UI thread. The application's handlers run
// guarded: an exception in one is logged and goes no further than here, so the icon's
// callbacks never unwind through GTK or GDBus (and a D-Bus call answered before the
// handler ran is never answered twice).
class TrayTarget {
 public:
  TrayTarget(AppHandle& app, TraySpec spec, TrayMenuHandler on_menu, TrayIconHandler on_icon)
      : app_(app),
        spec_(std::move(spec)),
        on_menu_(std::move(on_menu)),
        on_icon_(std::move(on_icon)) {}

  const TraySpec& spec() const { return spec_; }

  // The menu item at `index` of the tray description was chosen; disabled items report
  // nothing.
  void choose(std::size_t index) {
    if (index >= spec_.menu.size() || !spec_.menu[index].enabled || !on_menu_) return;
    run_guarded("the tray menu handler",
                [&] { on_menu_(app_, TrayMenuEvent{spec_.menu[index].id}); });
  }

  void icon_event(TrayIconEvent::Kind kind, MouseButton button, ButtonState state) {
    if (!on_icon_) return;
    run_guarded("the tray icon handler", [&] {
      TrayIconEvent event;
      event.kind = kind;
      event.button = button;
      event.state = state;
      event.tray_id = spec_.id;
      on_icon_(app_, event);
    });
  }

 private:
  AppHandle& app_;
  TraySpec spec_;
  TrayMenuHandler on_menu_;
  TrayIconHandler on_icon_;
};

// An icon on screen; destroying it takes the icon down.
class PlatformTray {
 public:
  virtual ~PlatformTray() = default;
};

// The StatusNotifierItem protocol over a session-bus connection of the icon's own, with
// its menu exported as com.canonical.dbusmenu. Nothing when no watcher owns its name on
// the bus (or there is no session bus).
std::unique_ptr<PlatformTray> make_status_notifier_tray(std::shared_ptr<TrayTarget> target);

// An XEmbed icon (GtkStatusIcon) in the X11 system tray, embedded whenever a tray is or
// becomes available.
std::unique_ptr<PlatformTray> make_status_icon_tray(std::shared_ptr<TrayTarget> target);

}  // namespace shell::gtk
