#include "host/tray.hpp"

#include "host/capture.hpp"
#include "host/quit.hpp"
#include "host/windows.hpp"

namespace host {

shell::Status setup_tray(shell::AppHandle& app) {
  shell::TraySpec spec;
  spec.id = "main-tray";
  // The menu stays Spanish whatever language the pages use.
  spec.menu = {
      {"open", "Abrir LumaCrest", true},
      {"capture", "Tomar captura", true},
      {"quit", "Salir", true},
  };
  spec.tooltip = "LumaCrest";
  // A left click brings the main window back instead; the menu opens on the right.
  spec.menu_on_left_click = false;
  // No image: the entry shows no picture, only its tooltip, clicks and menu.
  return app.build_tray(spec, handle_tray_menu_event, handle_tray_icon_event);
}

void handle_tray_menu_event(shell::AppHandle& app, const shell::TrayMenuEvent& event) {
  // Failures are dropped: the tray has nowhere to show them.
  if (event.id == "capture") {
    (void)open_capture_overlay(app);
  } else if (event.id == "open") {
    (void)show_main_window(app);
  } else if (event.id == "quit") {
    // No close question; the main page still gets to write what it holds.
    request_quit(app);
  }
}

void handle_tray_icon_event(shell::AppHandle& app, const shell::TrayIconEvent& event) {
  const bool left_release = event.kind == shell::TrayIconEvent::Kind::Click &&
                            event.button == shell::MouseButton::Left &&
                            event.state == shell::ButtonState::Released;
  if (left_release) (void)show_main_window(app);
}

}  // namespace host
