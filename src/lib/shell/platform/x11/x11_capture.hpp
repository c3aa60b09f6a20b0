#pragma once

#include <memory>

#include "shell/screen_capture.hpp"

namespace shell {

// Screen capture on the X server named by $DISPLAY: primary screen = the monitor that
// contains (0, 0); pictures as PNG (8-bit RGBA, alpha 255). Uses its own connection, so
// it does not depend on the toolkit's; calls from several threads are serialised. A
// frozen screen is kept as a copy in memory (4 bytes a pixel) until it is thawed.
std::unique_ptr<ScreenCapture> make_x11_screen_capture();

}  // namespace shell
