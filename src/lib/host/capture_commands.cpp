#include <cstdint>
#include <cstdio>
#include <string>

#include "capture.hpp"
#include "capture_events.hpp"
#include "shell/base64.hpp"

namespace host {
namespace {

constexpr char kRegionCommand[] = "capture_region";
constexpr uint32_t kMinimumSide = 10;
constexpr char kRegionTooSmall[] = "La región debe ser de al menos 10x10 píxeles";
constexpr char kNoPrimaryScreen[] = "failed to get primary screen";
constexpr char kAreaFailed[] = "failed to capture area";
constexpr char kScreenFailed[] = "failed to capture screen";
constexpr char kTaskFailed[] = "capture task failed: ";

struct Region {
  int32_t x = 0;
  int32_t y = 0;
  uint32_t w = 0;
  uint32_t h = 0;
};

// The page gets the fixed text; the capture's own detail (which call failed and why) goes
// to standard error, where the cause of a failed capture can still be found.
shell::Error logged_failure(const char* fixed_text, const shell::Error& detail) {
  std::fprintf(stderr, "lumacrest: %s: %s\n", fixed_text, detail.text.c_str());
  std::fflush(stderr);
  return shell::make_error(fixed_text);
}

// Blocking pool.
shell::Result<shell::PngBytes> capture_area_worker(shell::ScreenCapture& capture, Region region) {
  auto screen = capture.screen_at_point(0, 0);
  if (!screen) return shell::make_error(kNoPrimaryScreen);
  auto png = capture.capture_area(*screen, region.x, region.y, region.w, region.h);
  if (!png) return logged_failure(kAreaFailed, png.error());
  return png;
}

shell::Result<shell::PngBytes> capture_region_task(shell::ScreenCapture& capture, Region region) {
  return capture_area_worker(capture, region);
}

shell::Result<shell::PngBytes> capture_fullscreen_task(shell::ScreenCapture& capture) {
  auto screen = capture.screen_at_point(0, 0);
  if (!screen) return shell::make_error(kNoPrimaryScreen);
  auto png = capture.capture_screen(*screen);
  if (!png) return logged_failure(kScreenFailed, png.error());
  return png;
}

std::string png_data_url(const shell::PngBytes& png) {
  std::string url = kPngDataUrlPrefix;
  shell::base64_append_standard(url, png);
  return url;
}

// Steps shared by both capture commands once the blocking work has been awaited.
void hand_over(shell::CommandRequest& request,
               shell::Result<shell::Result<shell::PngBytes>> joined) {
  if (!joined) return request.reply.fail(kTaskFailed + joined.error_text());
  shell::Result<shell::PngBytes>& png = joined.value();
  if (!png) return request.reply.fail(png.error_text());
  std::string url = png_data_url(png.value());
  png.value() = {};  // the bytes are not needed past the encoding
  auto finished = finish_capture(shell::command_app_handle(request), std::move(url));
  if (!finished) return request.reply.fail(finished.error_text());
  request.reply.ok(nullptr);
}

}  // namespace

void capture_region_command(shell::CommandRequest request) {
  shell::AppHandle& app = shell::command_app_handle(request);
  auto x = shell::read_i32_argument(request, kRegionCommand, "x");
  if (!x) return request.reply.fail(x.error_text());
  auto y = shell::read_i32_argument(request, kRegionCommand, "y");
  if (!y) return request.reply.fail(y.error_text());
  auto w = shell::read_u32_argument(request, kRegionCommand, "w");
  if (!w) return request.reply.fail(w.error_text());
  auto h = shell::read_u32_argument(request, kRegionCommand, "h");
  if (!h) return request.reply.fail(h.error_text());

  // Nothing changes on a refusal: the overlay stays up for another drag.
  if (w.value() < kMinimumSide || h.value() < kMinimumSide) {
    return request.reply.fail(kRegionTooSmall);
  }

  const Region region{x.value(), y.value(), w.value(), h.value()};
  shell::ScreenCapture& capture = app.screen_capture();
  hand_over(request, app.runtime().run_blocking(
                         [&capture, region] { return capture_region_task(capture, region); }));
}

void capture_fullscreen_command(shell::CommandRequest request) {
  shell::AppHandle& app = shell::command_app_handle(request);
  shell::ScreenCapture& capture = app.screen_capture();
  hand_over(request,
            app.runtime().run_blocking([&capture] { return capture_fullscreen_task(capture); }));
}

}  // namespace host
