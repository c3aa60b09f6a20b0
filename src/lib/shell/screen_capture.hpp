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
  // Pays the first capture's set-up costs ahead of time (a throwaway picture of the
  // primary screen). Blocking work; a failure is left for the real capture to report.
  // Returns the throwaway picture's byte count (0 when none was made), a fair guess at the
  // size of the pictures to come.
  virtual std::size_t warm_up() { return 0; }

  // Keeps a copy of the screen's pixels as they are now, in place of any copy kept before.
  // While one is kept, capture_area of that screen cuts its picture from the copy instead
  // of the live screen; capture_screen always reads the live screen. A window made with
  // `shows_screen_copy` shows the copy under its page while it is kept.
  virtual Status freeze(const Screen& screen) = 0;
  // Drops the kept copy, if any.
  virtual void thaw() = 0;
};

}  // namespace shell
