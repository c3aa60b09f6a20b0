#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "shell/result.hpp"

namespace shell {

// A screen's rectangle on the desktop, physical pixels.
struct Screen {
  int32_t x = 0;
  int32_t y = 0;
  uint32_t width = 0;
  uint32_t height = 0;

  bool operator==(const Screen&) const = default;
};

using PngBytes = std::vector<uint8_t>;

// A small copy of a picture for showing it on screen, made from the same pixels as its PNG:
// a page shows it without decoding the PNG. 8-bit RGBA, rows top first.
struct DisplayCopy {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint8_t> rgba;
  // The size of the picture it is a copy of.
  uint32_t picture_width = 0;
  uint32_t picture_height = 0;

  bool empty() const { return rgba.empty(); }
};

// A picture's PNG file and, when one was asked for, its display copy.
struct ScreenPicture {
  PngBytes png;
  DisplayCopy display_copy;
};

// Screen pictures as PNG files with 8-bit RGBA pixels, rows top first, alpha 255.
// Safe to call from any thread (blocking work: call it from the blocking pool).
class ScreenCapture {
 public:
  virtual ~ScreenCapture() = default;
  virtual std::optional<Screen> screen_at_point(int32_t x, int32_t y) = 0;
  // The area is relative to the screen's top-left corner and clipped to the screen;
  // an empty clipped area is a failure.
  virtual Result<PngBytes> capture_area(const Screen& screen, int32_t x, int32_t y, uint32_t width,
                                        uint32_t height) = 0;
  virtual Result<PngBytes> capture_screen(const Screen& screen) = 0;
  // As capture_area and capture_screen, with a display copy whose longest side is at most
  // `copy_limit` (none for 0). This default makes none.
  virtual Result<ScreenPicture> capture_area_with_copy(const Screen& screen, int32_t x, int32_t y,
                                                       uint32_t width, uint32_t height,
                                                       uint32_t copy_limit) {
    (void)copy_limit;
    auto png = capture_area(screen, x, y, width, height);
    if (!png) return png.error();
    return ScreenPicture{std::move(png.value()), {}};
  }
  virtual Result<ScreenPicture> capture_screen_with_copy(const Screen& screen,
                                                         uint32_t copy_limit) {
    (void)copy_limit;
    auto png = capture_screen(screen);
    if (!png) return png.error();
    return ScreenPicture{std::move(png.value()), {}};
  }
  // Pays the first capture's set-up costs ahead of time (a throwaway picture of the
  // primary screen). Blocking work; a failure is left for the real capture to report.
  // Returns the throwaway picture's byte count (0 when none was made), a fair guess at the
  // size of the pictures to come.
  virtual std::size_t warm_up() { return 0; }
  // Gives back what is kept from one capture to the next to make the next one quick (memory
  // as big as a picture of the screen), for a pause in the captures; the next capture makes
  // it again. Blocking work. This default keeps nothing.
  virtual void release_kept() {}

  // Keeps a copy of the screen's pixels as they are now, in place of any copy kept before.
  // While one is kept, capture_area of that screen cuts its picture from the copy instead
  // of the live screen; capture_screen always reads the live screen. A window made with
  // `shows_screen_copy` shows the copy under its page while it is kept.
  virtual Status freeze(const Screen& screen) = 0;
  // Drops the kept copy, if any.
  virtual void thaw() = 0;
};

}  // namespace shell
