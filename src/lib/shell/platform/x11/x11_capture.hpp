#pragma once

#include <memory>
#include <optional>

#include "shell/screen_capture.hpp"

namespace shell {

// The screen copy kept by freeze, as the X server holds it: a pixmap (32 bits deep and
// opaque where the server has XRender, else of the root window's depth) that any
// connection to the same server may read or paint from until thaw.
struct ServerScreenCopy {
  unsigned long pixmap = 0;
  int depth = 0;
  Screen area;  // the desktop rectangle it shows (the frozen screen, inside the root window)
};

// Screen capture on the X server named by $DISPLAY: primary screen = the monitor that
// contains (0, 0); pictures as PNG (8-bit RGBA, alpha 255). Uses its own connection, so
// it does not depend on the toolkit's; calls from several threads are serialised. A
// frozen screen is kept by the X server (a pixmap, 4 bytes a pixel) until it is thawed.
class X11ScreenCapture : public ScreenCapture {
 public:
  // The copy kept now, if any. Valid until the next freeze or thaw.
  virtual std::optional<ServerScreenCopy> kept_copy() = 0;
};

std::unique_ptr<X11ScreenCapture> make_x11_screen_capture();

}  // namespace shell
