#include "shell/platform/x11/x11_capture.hpp"

#include <algorithm>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

#include "shell/image/byte_buffers.hpp"
#include "shell/image/display_copy.hpp"
#include "shell/image/png_encoder.hpp"
#include "shell/image/screen_area.hpp"
#include "shell/platform/x11/x11_grab.hpp"

namespace shell {
namespace {

// Threads that make a display copy beside the encoder's: on a busy machine one alone would
// often finish after the PNG and hold up the hand-over.
constexpr unsigned kCopyThreads = 2;

// Calls come from the blocking pool, several at a time: one lock covers the connection,
// the shared segment (the picture is encoded straight from it) and the encoder buffers,
// so the connection is only ever used by one thread at a time (libX11 1.8 also turns on
// its own thread support when it is loaded). The connection is the capture's own: GTK's
// display is never touched off the UI thread.
class ServerCopyCapture final : public X11ScreenCapture {
 public:
  std::optional<Screen> screen_at_point(int32_t x, int32_t y) override {
    std::lock_guard lock(mutex_);
    return grabber_.monitor_at(x, y);
  }

  Result<PngBytes> capture_area(const Screen& screen, int32_t x, int32_t y, uint32_t width,
                                uint32_t height) override {
    return png_of(capture_area_with_copy(screen, x, y, width, height, 0));
  }

  Result<PngBytes> capture_screen(const Screen& screen) override {
    return png_of(capture_screen_with_copy(screen, 0));
  }

  Result<ScreenPicture> capture_area_with_copy(const Screen& screen, int32_t x, int32_t y,
                                               uint32_t width, uint32_t height,
                                               uint32_t copy_limit) override {
    std::lock_guard lock(mutex_);
    if (frozen_ && frozen_->screen == screen) {
      const Screen& kept = frozen_->copy.area;
      auto area = clip_area_to_screen(screen, x, y, width, height, kept);
      if (!area) return make_error("the area lies outside the screen");
      // Only the area's pixels travel: the copy stays on the server.
      auto pixels =
          grabber_.grab_pixmap({frozen_->copy.pixmap, frozen_->copy.depth},
                               {area->x - kept.x, area->y - kept.y, area->width, area->height});
      if (!pixels) return pixels.error();
      return picture_of(pixels.value(), copy_limit);
    }
    return capture_locked(screen, x, y, width, height, copy_limit);
  }

  Result<ScreenPicture> capture_screen_with_copy(const Screen& screen,
                                                 uint32_t copy_limit) override {
    std::lock_guard lock(mutex_);
    return capture_locked(screen, 0, 0, screen.width, screen.height, copy_limit);
  }

  std::size_t warm_up() override {
    std::lock_guard lock(mutex_);
    // The shared segment, the pages of the pixel and output buffers and the encoder's
    // state are made here, so the first real capture costs what the later ones do.
    auto screen = grabber_.monitor_at(0, 0);
    if (!screen) return 0;
    auto picture = capture_locked(*screen, 0, 0, screen->width, screen->height, 0);
    if (!picture) return 0;
    // Its memory, faulted in, is the one the first real picture is written to: with room
    // to spare, as that picture may come out a little bigger.
    PngBytes& png = picture.value().png;
    const std::size_t size = png.size();
    png.resize(size + size / 4);
    give_back_byte_buffer(std::move(png));
    return size;
  }

  void release_kept() override {
    std::lock_guard lock(mutex_);
    grabber_.release_kept();
  }

  Status freeze(const Screen& screen) override {
    std::lock_guard lock(mutex_);
    drop_copy();
    auto root = grabber_.root_bounds();
    if (!root) return make_error("cannot open the X display");
    auto area = clip_area_to_screen(screen, 0, 0, screen.width, screen.height, *root);
    if (!area) return make_error("the screen lies outside the root window");
    auto pixmap = grabber_.copy_to_pixmap(*area);
    if (!pixmap) return pixmap.error();
    frozen_ = FrozenScreen{screen, {pixmap.value().pixmap, pixmap.value().depth, *area}};
    return success();
  }

  void thaw() override {
    std::lock_guard lock(mutex_);
    drop_copy();
  }

  std::optional<ServerScreenCopy> kept_copy() override {
    std::lock_guard lock(mutex_);
    if (!frozen_) return std::nullopt;
    return frozen_->copy;
  }

 private:
  static Result<PngBytes> png_of(Result<ScreenPicture> picture) {
    if (!picture) return picture.error();
    return std::move(picture.value().png);
  }

  // The display copy is made beside the encoding, from the same pixels (which stay valid
  // until the next grab, under the lock): it adds nothing to the time the PNG takes. A picture
  // that fits in the window gets none: the page decodes it in a moment, while a copy of its own
  // size would leave the page one more size of bitmap, each of which its engine keeps a buffer of.
  Result<ScreenPicture> picture_of(const PixelView& pixels, uint32_t copy_limit) {
    ScreenPicture picture;
    std::thread copier;
    if (copy_limit > 0 && std::max(pixels.width, pixels.height) > copy_limit) {
      try {
        copier = std::thread([&picture, &pixels, copy_limit] {
          picture.display_copy = make_display_copy(pixels, copy_limit, kCopyThreads);
        });
      } catch (const std::system_error&) {
        // No thread to spare: made before the encoding, on this one.
        picture.display_copy = make_display_copy(pixels, copy_limit, kCopyThreads);
      }
    }
    auto png = encoder_.encode(pixels);
    if (copier.joinable()) copier.join();
    if (!png) return png.error();
    picture.png = std::move(png.value());
    return picture;
  }

  Result<ScreenPicture> capture_locked(const Screen& screen, int32_t x, int32_t y, uint32_t width,
                                       uint32_t height, uint32_t copy_limit) {
    auto root = grabber_.root_bounds();
    if (!root) return make_error("cannot open the X display");
    auto area = clip_area_to_screen(screen, x, y, width, height, *root);
    if (!area) return make_error("the area lies outside the screen");
    auto pixels = grabber_.grab(*area);
    if (!pixels) return pixels.error();
    return picture_of(pixels.value(), copy_limit);
  }

  void drop_copy() {
    if (frozen_) grabber_.free_pixmap(frozen_->copy.pixmap);
    frozen_.reset();
  }

  // The screen asked for, and the part of it the server copied (inside the root window).
  struct FrozenScreen {
    Screen screen;
    ServerScreenCopy copy;
  };

  std::mutex mutex_;
  X11ScreenGrabber grabber_;
  PngEncoder encoder_;
  std::optional<FrozenScreen> frozen_;
};

}  // namespace

std::unique_ptr<X11ScreenCapture> make_x11_screen_capture() {
  return std::make_unique<ServerCopyCapture>();
}

}  // namespace shell
