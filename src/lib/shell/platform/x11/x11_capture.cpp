#include "shell/platform/x11/x11_capture.hpp"

#include <cstring>
#include <mutex>
#include <optional>
#include <vector>

#include "shell/image/byte_buffers.hpp"
#include "shell/image/png_encoder.hpp"
#include "shell/image/screen_area.hpp"
#include "shell/platform/x11/x11_grab.hpp"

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
    if (frozen_ && frozen_->screen == screen) {
      auto area = clip_area_to_screen(screen, x, y, width, height, frozen_->area);
      if (!area) return make_error("the area lies outside the screen");
      return encoder_.encode(frozen_->cut(*area));
    }
    return capture_locked(screen, x, y, width, height);
  }

  Result<PngBytes> capture_screen(const Screen& screen) override {
    std::lock_guard lock(mutex_);
    return capture_locked(screen, 0, 0, screen.width, screen.height);
  }

  std::size_t warm_up() override {
    std::lock_guard lock(mutex_);
    // The shared segment, the pages of the pixel and output buffers and the encoder's
    // state are made here, so the first real capture costs what the later ones do.
    auto screen = grabber_.monitor_at(0, 0);
    if (!screen) return 0;
    auto png = capture_locked(*screen, 0, 0, screen->width, screen->height);
    if (!png) return 0;
    // Its memory, faulted in, is the one the first real picture is written to: with room
    // to spare, as that picture may come out a little bigger.
    const std::size_t size = png.value().size();
    png.value().resize(size + size / 4);
    give_back_byte_buffer(std::move(png.value()));
    return size;
  }

  Status freeze(const Screen& screen) override {
    std::lock_guard lock(mutex_);
    if (frozen_) return success();
    auto root = grabber_.root_bounds();
    if (!root) return make_error("cannot open the X display");
    auto area = clip_area_to_screen(screen, 0, 0, screen.width, screen.height, *root);
    if (!area) return make_error("the screen lies outside the root window");
    auto pixels = grabber_.grab(*area);
    if (!pixels) return pixels.error();
    frozen_.emplace(screen, *area, pixels.value());
    return success();
  }

  void thaw() override {
    std::lock_guard lock(mutex_);
    frozen_.reset();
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

  // The pixels of one screen as they were when the copy was taken, rows packed.
  struct FrozenFrame {
    FrozenFrame(const Screen& of, const Screen& grabbed, const PixelView& view)
        : screen(of), area(grabbed), layout(view.layout) {
      stride = std::size_t{view.width} * 4;
      pixels.resize(stride * view.height);
      for (uint32_t row = 0; row < view.height; ++row) {
        std::memcpy(pixels.data() + row * stride, view.pixels + row * view.stride, stride);
      }
    }
    // `part` lies inside `area` (desktop coordinates).
    PixelView cut(const Screen& part) const {
      const std::size_t left = static_cast<std::size_t>(part.x - area.x);
      const std::size_t top = static_cast<std::size_t>(part.y - area.y);
      return PixelView{pixels.data() + top * stride + left * 4, part.width, part.height, stride,
                       layout};
    }

    Screen screen;  // the screen asked for
    Screen area;    // the part of it that was grabbed (inside the root window)
    PixelLayout layout;
    std::size_t stride = 0;
    std::vector<uint8_t> pixels;
  };

  std::mutex mutex_;
  X11ScreenGrabber grabber_;
  PngEncoder encoder_;
  std::optional<FrozenFrame> frozen_;
};

}  // namespace

std::unique_ptr<ScreenCapture> make_x11_screen_capture() {
  return std::make_unique<X11ScreenCapture>();
}

}  // namespace shell
