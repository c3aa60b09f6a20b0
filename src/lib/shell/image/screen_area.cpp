/*
 * Intersects an area, offset from a screen's top-left corner, with that screen and with a bounds
 * rectangle, returning the overlap in desktop coordinates.
 */
#include "shell/image/screen_area.hpp"

#include <algorithm>

namespace shell {

std::optional<Screen> clip_area_to_screen(const Screen& screen, int32_t x, int32_t y,
                                          uint32_t width, uint32_t height, const Screen& bounds) {
  // 64-bit edges: an area far off the screen must not wrap around onto it.
  const int64_t left = std::max({int64_t{screen.x} + x, int64_t{screen.x}, int64_t{bounds.x}});
  const int64_t top = std::max({int64_t{screen.y} + y, int64_t{screen.y}, int64_t{bounds.y}});
  const int64_t right = std::min({int64_t{screen.x} + x + width, int64_t{screen.x} + screen.width,
                                  int64_t{bounds.x} + bounds.width});
  const int64_t bottom =
      std::min({int64_t{screen.y} + y + height, int64_t{screen.y} + screen.height,
                int64_t{bounds.y} + bounds.height});
  // Example: screen x 0 width 100, area x 90 width 20, wide bounds: left 90, right min(110, 100) =
  // 100, so width 10; an empty overlap returns none.
  if (right <= left || bottom <= top) return std::nullopt;
  return Screen{static_cast<int32_t>(left), static_cast<int32_t>(top),
                static_cast<uint32_t>(right - left), static_cast<uint32_t>(bottom - top)};
}

}  // namespace shell
