/*
 * Checks clip_area_to_screen. An area given relative to a screen is intersected with that screen
 * and with the desktop bounds, then returned in desktop coordinates. It returns nullopt when
 * nothing is left. Positions are signed 32-bit and sizes unsigned 32-bit, so the extreme cases
 * check that the arithmetic neither wraps nor overflows.
 */
#include "shell/image/screen_area.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace {

using shell::Screen;

// These extremes feed the last two cases. kMaxI32 plus kMaxU32 must not wrap back onto the screen.
// kMinI32 plus kMaxU32 ends just below kMaxI32, so the full 0 to 1920 stays.
constexpr int32_t kMinI32 = std::numeric_limits<int32_t>::min();
constexpr int32_t kMaxI32 = std::numeric_limits<int32_t>::max();
constexpr uint32_t kMaxU32 = std::numeric_limits<uint32_t>::max();

TEST(ClipAreaToScreen, KeepsThePartOnTheScreenInDesktopCoordinates) {
  struct Case {
    const char* name;
    Screen screen;
    int32_t x, y;
    uint32_t w, h;
    std::optional<Screen> expected;
  };
  const Screen primary{0, 0, 1920, 1080};
  const Screen right{1920, 0, 1280, 1024};  // a second monitor right of the primary one
  const Screen desktop{0, 0, 3200, 1080};
  // Offset example traced: the right screen starts at x 1920, so area x 1200 becomes 3120. Its
  // 1280x1024 size leaves a width of 1280 - 1200 = 80 and a height of 1024 - 1000 = 24.
  const Case cases[] = {
      {"inside", primary, 100, 50, 300, 200, Screen{100, 50, 300, 200}},
      {"whole screen", primary, 0, 0, 1920, 1080, primary},
      {"left and top edges cut", primary, -20, -30, 100, 100, Screen{0, 0, 80, 70}},
      {"right and bottom edges cut", primary, 1900, 1070, 100, 100, Screen{1900, 1070, 20, 10}},
      {"larger than the screen", primary, -5, -5, 5000, 5000, primary},
      {"one pixel in the corner", primary, 1919, 1079, 10, 10, Screen{1919, 1079, 1, 1}},
      {"right of the screen", primary, 1920, 0, 10, 10, std::nullopt},
      {"left of the screen", primary, -10, 0, 10, 10, std::nullopt},
      {"below the screen", primary, 0, 1080, 10, 10, std::nullopt},
      {"zero width", primary, 5, 5, 0, 10, std::nullopt},
      {"offset screen", right, 10, 20, 30, 40, Screen{1930, 20, 30, 40}},
      {"offset screen, cut at its own edges", right, 1200, 1000, 200, 200,
       Screen{3120, 1000, 80, 24}},
      {"stale screen larger than the root window", Screen{0, 0, 4000, 4000}, 0, 0, 4000, 4000,
       primary},
      {"far off, no wrap-around", primary, kMaxI32, kMaxI32, kMaxU32, kMaxU32, std::nullopt},
      {"far left, huge width", primary, kMinI32, 0, kMaxU32, 10, Screen{0, 0, 1920, 10}},
  };
  for (const auto& c : cases) {
    // Screens at x 0 are bounded by the primary's 1920x1080, which is how the stale 4000x4000
    // screen ends up cut to primary. The offset screen is bounded by the 3200x1080 desktop.
    const Screen bounds = c.screen.x == 0 ? primary : desktop;
    auto clipped = shell::clip_area_to_screen(c.screen, c.x, c.y, c.w, c.h, bounds);
    // Presence is checked first and a mismatch leaves the test, so the field comparisons never
    // read an empty optional.
    ASSERT_EQ(clipped.has_value(), c.expected.has_value()) << c.name;
    if (!clipped) continue;
    EXPECT_EQ(clipped->x, c.expected->x) << c.name;
    EXPECT_EQ(clipped->y, c.expected->y) << c.name;
    EXPECT_EQ(clipped->width, c.expected->width) << c.name;
    EXPECT_EQ(clipped->height, c.expected->height) << c.name;
  }
}

}  // namespace
