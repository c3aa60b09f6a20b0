#pragma once

#include <cstdint>
#include <optional>

#include "shell/screen_capture.hpp"

namespace shell {

// The part of an area, given relative to `screen`'s top-left corner, that lies on the
// screen and inside `bounds` (both desktop rectangles), in desktop coordinates; none
// when nothing of it is left.
std::optional<Screen> clip_area_to_screen(const Screen& screen, int32_t x, int32_t y,
                                          uint32_t width, uint32_t height, const Screen& bounds);

}  // namespace shell
