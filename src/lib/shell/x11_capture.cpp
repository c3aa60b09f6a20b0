#include "x11_capture.hpp"

#include <mutex>

#include "png_encoder.hpp"
#include "screen_area.hpp"
#include "x11_grab.hpp"

namespace shell {
namespace {

// Calls come from the blocking pool, several at a time: one lock covers the connection,
// the shared segment (the picture is encoded straight from it) and the encoder buffers,
// so the connection is only ever used by one thread at a time (libX11 1.8 also turns on
// its own thread support when it is loaded). The connection is the capture's own: GTK's
// display is never touched off the UI thread.
class X11ScreenCapture final : public ScreenCapture {
 public:
  std::optional<Screen> screen_at_point(int32_t x, int32_t y) override {
    std::lock_guard lock(mutex_);
    return grabber_.monitor_at(x, y);
  }

  Result<PngBytes> capture_area(const Screen& screen, int32_t x, int32_t y, uint32_t width,
                                uint32_t height) override {
    std::lock_guard lock(mutex_);
    return capture_locked(screen, x, y, width, height);
  }

  Result<PngBytes> capture_screen(const Screen& screen) override {
    std::lock_guard lock(mutex_);
    return capture_locked(screen, 0, 0, screen.width, screen.height);
  }

  void warm_up() override {
    std::lock_guard lock(mutex_);
    // The shared segment, the pages of the pixel and output buffers and the encoder's
    // state are made here, so the first real capture costs what the later ones do.
    if (auto screen = grabber_.monitor_at(0, 0)) {
      (void)capture_locked(*screen, 0, 0, screen->width, screen->height);
    }
  }

 private:
  Result<PngBytes> capture_locked(const Screen& screen, int32_t x, int32_t y, uint32_t width,
                                  uint32_t height) {
    auto root = grabber_.root_bounds();
    if (!root) return make_error("cannot open the X display");
    auto area = clip_area_to_screen(screen, x, y, width, height, *root);
    if (!area) return make_error("the area lies outside the screen");
    auto pixels = grabber_.grab(*area);
    if (!pixels) return pixels.error();
    return encoder_.encode(pixels.value());
  }

  std::mutex mutex_;
  X11ScreenGrabber grabber_;
  PngEncoder encoder_;
};

}  // namespace

std::unique_ptr<ScreenCapture> make_x11_screen_capture() {
  return std::make_unique<X11ScreenCapture>();
}

}  // namespace shell
