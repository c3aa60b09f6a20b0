#include "capture_commands.hpp"

#include <cstdint>
#include <string>

#include "capture.hpp"
#include "capture_display_copy.hpp"
#include "capture_events.hpp"
#include "error_log.hpp"
#include "shell/encoding/data_url.hpp"
#include "windows.hpp"

namespace host {
namespace {

constexpr char kRegionCommand[] = "capture_region";
constexpr uint32_t kMinimumSide = 10;
constexpr char kRegionTooSmall[] = "La región debe ser de al menos 10x10 píxeles";
constexpr char kNoPrimaryScreen[] = "failed to get primary screen";
constexpr char kAreaFailed[] = "failed to capture area";
constexpr char kScreenFailed[] = "failed to capture screen";

struct Region {
  int32_t x = 0;
  int32_t y = 0;
  uint32_t w = 0;
  uint32_t h = 0;
};

// The page gets the fixed text; the capture's own detail (which call failed and why) goes
// to standard error, where the cause of a failed capture can still be found.
shell::Error logged_failure(const char* fixed_text, const shell::Error& detail) {
  log_error(fixed_text, detail);
  return shell::make_error(fixed_text);
}

// Blocking pool. The picture comes with its display copy for the preview (`copy_limit`).
shell::Result<shell::ScreenPicture> capture_area_worker(shell::ScreenCapture& capture,
                                                        Region region, uint32_t copy_limit) {
  auto screen = capture.screen_at_point(0, 0);
  if (!screen) return shell::make_error(kNoPrimaryScreen);
  auto picture =
      capture.capture_area_with_copy(*screen, region.x, region.y, region.w, region.h, copy_limit);
  if (!picture) return logged_failure(kAreaFailed, picture.error());
  return picture;
}

shell::Result<shell::ScreenPicture> capture_region_task(shell::ScreenCapture& capture,
                                                        Region region, uint32_t copy_limit) {
  return capture_area_worker(capture, region, copy_limit);
}

shell::Result<shell::ScreenPicture> capture_fullscreen_task(shell::ScreenCapture& capture,
                                                            uint32_t copy_limit) {
  auto screen = capture.screen_at_point(0, 0);
  if (!screen) return shell::make_error(kNoPrimaryScreen);
  auto picture = capture.capture_screen_with_copy(*screen, copy_limit);
  if (!picture) return logged_failure(kScreenFailed, picture.error());
  return picture;
}

// Steps shared by both capture commands once the blocking work has been awaited.
shell::Result<shell::ReplyValue> hand_over(shell::AppHandle& app,
                                           shell::Result<shell::ScreenPicture> picture) {
  if (!picture) return picture.error();
  // The picture's bytes are the data URL: its base64 text is made only where a reader
  // needs it as text.
  shell::DataUrl url = shell::make_data_url(kPngMimeType, std::move(picture.value().png));
  // The copy goes first, so that the page has it at hand when the picture comes.
  offer_display_copy(app, std::move(picture.value().display_copy), url);
  auto finished = finish_capture(app, std::move(url));
  if (!finished) return finished.error();
  return shell::ReplyValue(nullptr);
}

}  // namespace

shell::Result<shell::ReplyValue> capture_region_body(shell::TaskCall& call) {
  const shell::CommandRequest& request = call.request();
  auto x = shell::read_i32_argument(request, kRegionCommand, "x");
  if (!x) return x.error();
  auto y = shell::read_i32_argument(request, kRegionCommand, "y");
  if (!y) return y.error();
  auto w = shell::read_u32_argument(request, kRegionCommand, "w");
  if (!w) return w.error();
  auto h = shell::read_u32_argument(request, kRegionCommand, "h");
  if (!h) return h.error();

  // Nothing changes on a refusal: the overlay stays up for another drag.
  if (w.value() < kMinimumSide || h.value() < kMinimumSide) {
    return shell::make_error(kRegionTooSmall);
  }

  const Region region{x.value(), y.value(), w.value(), h.value()};
  shell::ScreenCapture& capture = call.app().screen_capture();
  const uint32_t copy_limit = display_copy_limit(call.app());
  return hand_over(call.app(), call.blocking([&capture, region, copy_limit] {
    return capture_region_task(capture, region, copy_limit);
  }));
}

shell::Result<shell::ReplyValue> capture_fullscreen_body(shell::TaskCall& call) {
  // The bubble that asked is not part of the desktop the user wants: it goes, and the screen
  // is read once it is off it.
  if (auto hidden = hide_floating(call.app()); !hidden) return hidden.error();
  wait_until_hidden_windows_are_off_screen(call.app());
  shell::ScreenCapture& capture = call.app().screen_capture();
  const uint32_t copy_limit = display_copy_limit(call.app());
  return hand_over(call.app(), call.blocking([&capture, copy_limit] {
    return capture_fullscreen_task(capture, copy_limit);
  }));
}

shell::Result<shell::ReplyValue> cancel_capture_body(shell::TaskCall& call) {
  if (auto cancelled = cancel_overlay_capture(call.app()); !cancelled) return cancelled.error();
  return shell::ReplyValue(nullptr);
}

void start_capture_command(shell::CommandRequest request) {
  request.reply.finish(open_capture_overlay(shell::command_app_handle(request)));
}

}  // namespace host
