#include "capture.hpp"

#include <atomic>
#include <nlohmann/json.hpp>

#include "background_state.hpp"
#include "capture_events.hpp"
#include "error_log.hpp"
#include "windows.hpp"

namespace host {
namespace {

// Both flags are only ever swapped: whether a capture is already under way is the old
// value of the very exchange that claims it, so two callers can never both open.
bool swap_flag(std::atomic<bool>& flag, bool value) {
  return flag.exchange(value, std::memory_order_seq_cst);
}

BackgroundState& background(shell::AppHandle& app) {
  return app.state<BackgroundState>();
}

// The main window exists, is visible and is not minimised. A failed query counts as
// "no" (not visible, not minimised).
bool main_window_on_screen(shell::AppHandle& app) {
  auto main = app.get_window(kMainLabel);
  if (!main) return false;
  auto visible = main->is_visible();
  if (!visible || !visible.value()) return false;
  auto minimized = main->is_minimized();
  return !(minimized && minimized.value());
}

// The overlay goes first: it shows the copy until it is off the screen. The copy is dropped
// whatever the hide answered.
shell::Status hide_overlay_then_drop_copy(shell::AppHandle& app) {
  shell::Status hidden = shell::success();
  if (auto overlay = app.get_window(kCaptureLabel)) hidden = overlay->hide();
  app.screen_capture().thaw();
  return hidden;
}

// Once the app's windows are off the screen: the copy that the overlay shows and the region
// is cut from. Without it the overlay shows no desktop where no compositing manager runs,
// and the region is read from the live screen, overlay included.
void freeze_screen_without_the_app(shell::AppHandle& app) {
  wait_until_hidden_windows_are_off_screen(app);
  shell::ScreenCapture& capture = app.screen_capture();
  auto screen = capture.screen_at_point(0, 0);
  if (!screen) return;  // the region capture reports the missing screen itself
  if (auto frozen = capture.freeze(*screen); !frozen) {
    log_error("failed to freeze the screen", frozen.error());
  }
}

}  // namespace

void wait_until_hidden_windows_are_off_screen(shell::AppHandle& app) {
  if (auto settled = app.settle_hidden_windows(); !settled) {
    log_error("failed to wait for the hidden windows", settled.error());
  }
}

shell::Status open_capture_overlay(shell::AppHandle& app) {
  BackgroundState& state = background(app);
  if (swap_flag(state.capturing, true)) return shell::success();

  swap_flag(state.main_was_visible, main_window_on_screen(app));

  // Nothing done so far is undone on failure; only the claim is given back.
  auto give_up = [&state](const shell::Error& error) -> shell::Status {
    swap_flag(state.capturing, false);
    return error;
  };

  if (auto hidden = hide_floating(app); !hidden) return give_up(hidden.error());

  std::shared_ptr<shell::Window> overlay = app.get_window(kCaptureLabel);
  if (!overlay) {
    auto created = create_capture_window(app);
    if (!created) return give_up(created.error());
    overlay = created.value();
  }

  if (auto main = app.get_window(kMainLabel)) {
    if (auto hidden = main->hide(); !hidden) return give_up(hidden.error());
  }
  // Replaces a copy left by an overlay capture that never ended (its window was closed).
  freeze_screen_without_the_app(app);
  // After the freeze, which it would otherwise hold up: the warm-up takes the capture's lock.
  warm_up_capture(app);
  if (auto sent = app.emit_event(kCaptureOverlayOpenEvent, nullptr); !sent) {
    return give_up(sent.error());
  }
  if (auto shown = overlay->show(); !shown) return give_up(shown.error());
  if (auto focused = overlay->focus(); !focused) return give_up(focused.error());
  return shell::success();
}

shell::Status finish_capture(shell::AppHandle& app, shell::DataUrl data_url) {
  BackgroundState& state = background(app);
  swap_flag(state.capturing, false);

  if (auto hidden = hide_overlay_then_drop_copy(app); !hidden) return hidden;
  if (auto hidden = hide_floating(app); !hidden) return hidden;

  const bool main_was_visible = swap_flag(state.main_was_visible, false);
  // Without a main window there is nobody to hand the picture to: it is dropped.
  if (!app.get_window(kMainLabel)) return shell::success();
  if (auto shown = show_main_window(app); !shown) return shown;

  // A JSON object keeps its keys sorted: "background" goes out before "url".
  nlohmann::json result = nlohmann::json::object();
  result["background"] = !main_was_visible;
  return app.emit_event_with_data_url(kCaptureResultEvent, std::move(result), kCaptureUrlKey,
                                      data_url);
}

namespace {

// What a cancel does once the flag is cleared: overlay hidden, main page told, main back.
shell::Status leave_overlay_capture(shell::AppHandle& app) {
  if (auto hidden = hide_overlay_then_drop_copy(app); !hidden) return hidden;
  if (app.get_window(kMainLabel)) {
    if (auto sent = app.emit_event(kCaptureCancelledEvent, nullptr); !sent) return sent;
  }
  // Also without a main window: the bubble is hidden in any case.
  return show_main_window(app);
}

}  // namespace

shell::Status cancel_overlay_capture(shell::AppHandle& app) {
  swap_flag(background(app).capturing, false);
  return leave_overlay_capture(app);
}

void warm_up_capture(shell::AppHandle& app) {
  if (swap_flag(background(app).capture_warmed, true)) return;
  app.runtime().spawn([&app] { app.expect_pictures(app.screen_capture().warm_up()); });
}

void end_capture_of_lost_pages(shell::AppHandle& app) {
  // The overlay's page died with the others, so nothing would ever cancel: without this
  // a dead transparent window stays over the desktop and no capture can start again.
  if (!swap_flag(background(app).capturing, false)) return;
  (void)leave_overlay_capture(app);
}

}  // namespace host
