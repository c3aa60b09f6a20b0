#include "windows.hpp"

#include "background_state.hpp"
#include "capture.hpp"

namespace host {

namespace {

// The bubble sits this far (physical pixels) from the primary monitor's bottom-right
// corner, whatever the scale factor: the window's own size does scale.
constexpr int32_t kFloatingRightOffset = 296;
constexpr int32_t kFloatingBottomOffset = 136;

// The full-screen overlay's page holds the screen's size in frame buffers several times over
// (about 150 MB at 3840 x 2160): kept for captures taken one after another, given back once
// the overlay has been hidden this long. Drawing them again costs the next overlay a few hundred
// milliseconds at 4K, so captures taken within half a minute of each other do not pay it.
constexpr uint32_t kOverlayFramesKeptMs = 30000;

}  // namespace

shell::Result<std::shared_ptr<shell::Window>> create_capture_window(shell::AppHandle& app) {
  shell::WindowAttributes attributes;
  attributes.label = kCaptureLabel;
  attributes.route = "/capture";
  attributes.fullscreen = true;
  attributes.visible = false;
  attributes.transparent = true;
  attributes.decorations = false;
  attributes.always_on_top = true;
  attributes.always_on_bottom = false;
  attributes.shows_screen_copy = true;  // the desktop as it was when the capture began
  attributes.frees_frames_after_hidden_ms = kOverlayFramesKeptMs;
  return app.build_window(attributes);
}

shell::Result<std::shared_ptr<shell::Window>> create_floating_window(shell::AppHandle& app) {
  shell::WindowAttributes attributes;
  attributes.label = kFloatingLabel;
  attributes.route = "/floating";
  attributes.width = 280;
  attributes.height = 120;
  attributes.skip_taskbar = true;
  attributes.focused = false;  // the bubble never takes the focus from what the user does
  attributes.shadow = false;
  attributes.resizable = false;
  attributes.visible = false;
  attributes.transparent = true;
  attributes.decorations = false;
  attributes.always_on_top = true;
  attributes.always_on_bottom = false;
  auto built = app.build_window(attributes);
  if (!built) return built;
  std::shared_ptr<shell::Window> window = built.value();

  auto monitor = window->primary_monitor();
  if (!monitor) return monitor.error();
  if (!monitor.value()) return window;
  const shell::Monitor& primary = *monitor.value();
  const int32_t left =
      primary.position.x + static_cast<int32_t>(primary.size.width) - kFloatingRightOffset;
  const int32_t top =
      primary.position.y + static_cast<int32_t>(primary.size.height) - kFloatingBottomOffset;
  if (auto moved = window->set_position({left, top}); !moved) return moved.error();
  return window;
}

shell::Status hide_floating(shell::AppHandle& app) {
  auto floating = app.get_window(kFloatingLabel);
  if (!floating) return shell::success();
  return floating->hide();
}

shell::Status show_main_window(shell::AppHandle& app) {
  if (auto hidden = hide_floating(app); !hidden) return hidden;
  auto main = app.get_window(kMainLabel);
  if (!main) return shell::success();
  if (auto restored = main->unminimize(); !restored) return restored;
  if (auto shown = main->show(); !shown) return shown;
  return main->focus();
}

shell::Status go_to_background(shell::AppHandle& app) {
  if (auto main = app.get_window(kMainLabel)) {
    if (auto hidden = main->hide(); !hidden) return hidden;
  }
  auto floating = app.get_window(kFloatingLabel);
  if (!floating) {
    auto created = create_floating_window(app);
    if (!created) return created.error();
    floating = created.value();
  }
  if (auto shown = floating->show(); !shown) return shown;
  // The bubble's screen button takes a picture at once, with no overlay to give the warm-up
  // time: the capture is readied as the bubble comes up.
  warm_up_capture(app);
  return shell::success();
}

}  // namespace host
