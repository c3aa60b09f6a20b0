// The X11 screen capture against a real X server: a known pattern is put on screen in a
// window of our own, captured, decoded with libpng and compared pixel for pixel.

// gtest and the project's headers before Xlib's, whose macros (None, Status, Bool)
// would clash with names in them.
#include "shell/platform/x11/x11_capture.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "shell/image/png_encoder.hpp"
#include "shell/platform/x11/x11_grab.hpp"
#include "support/png_decode.hpp"

// clang-format off
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>
// clang-format on

namespace {

struct Rgb {
  uint8_t r, g, b;
};

// Every pixel differs from its neighbours in some channel, so an offset, a swapped
// channel or a stray row shows.
Rgb pattern(int x, int y) {
  return {static_cast<uint8_t>(x * 3 + y), static_cast<uint8_t>(y * 5 + x / 7),
          static_cast<uint8_t>(x ^ (y * 2))};
}

unsigned long to_pixel(const Visual* visual, Rgb c) {
  auto place = [](unsigned long mask, uint8_t value) {
    const int shift = __builtin_ctzl(mask);
    const unsigned long top = mask >> shift;
    return ((value * top + 127) / 255) << shift;
  };
  return place(visual->red_mask, c.r) | place(visual->green_mask, c.g) |
         place(visual->blue_mask, c.b);
}

// A borderless window over the whole screen whose background is the pattern: the
// server paints it itself, no drawing loop needed.
class PatternOnScreen {
 public:
  PatternOnScreen() {
    display_ = XOpenDisplay(nullptr);
    if (!display_) return;
    const int screen = DefaultScreen(display_);
    width_ = DisplayWidth(display_, screen);
    height_ = DisplayHeight(display_, screen);
    Visual* visual = DefaultVisual(display_, screen);
    const int depth = DefaultDepth(display_, screen);
    const Window root = RootWindow(display_, screen);

    Pixmap pixmap = XCreatePixmap(display_, root, width_, height_, depth);
    XImage* image =
        XCreateImage(display_, visual, depth, ZPixmap, 0, nullptr, width_, height_, 32, 0);
    image->data = static_cast<char*>(malloc(std::size_t(image->bytes_per_line) * height_));
    for (int y = 0; y < height_; ++y) {
      for (int x = 0; x < width_; ++x) XPutPixel(image, x, y, to_pixel(visual, pattern(x, y)));
    }
    GC gc = XCreateGC(display_, pixmap, 0, nullptr);
    XPutImage(display_, pixmap, gc, image, 0, 0, 0, 0, width_, height_);
    XFreeGC(display_, gc);
    XDestroyImage(image);

    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.background_pixmap = pixmap;
    window_ = XCreateWindow(display_, root, 0, 0, width_, height_, 0, depth, InputOutput, visual,
                            CWOverrideRedirect | CWBackPixmap, &attributes);
    XFreePixmap(display_, pixmap);
    XMapRaised(display_, window_);
    XSync(display_, False);
    wait_until_painted();
  }
  ~PatternOnScreen() {
    if (!display_) return;
    XDestroyWindow(display_, window_);
    XCloseDisplay(display_);
  }
  PatternOnScreen(const PatternOnScreen&) = delete;
  PatternOnScreen& operator=(const PatternOnScreen&) = delete;

  bool ready() const { return display_ && painted_; }
  int width() const { return width_; }
  int height() const { return height_; }
  Display* display() const { return display_; }

 private:
  void wait_until_painted() {
    const int x = width_ - 1;
    const int y = height_ - 1;
    const unsigned long expected = to_pixel(DefaultVisual(display_, 0), pattern(x, y));
    for (int attempt = 0; attempt < 200 && !painted_; ++attempt) {
      XImage* probe =
          XGetImage(display_, DefaultRootWindow(display_), x, y, 1, 1, AllPlanes, ZPixmap);
      if (probe) {
        painted_ = (XGetPixel(probe, 0, 0) & 0xFFFFFF) == (expected & 0xFFFFFF);
        XDestroyImage(probe);
      }
      if (!painted_) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }

  Display* display_ = nullptr;
  Window window_ = 0;
  int width_ = 0;
  int height_ = 0;
  bool painted_ = false;
};

class X11Capture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(pattern_.ready()) << "no X server with the pattern on screen (DISPLAY?)";
    auto screen = capture_->screen_at_point(0, 0);
    ASSERT_TRUE(screen);
    screen_ = *screen;
  }

  // The picture must be `width` x `height` 8-bit RGBA, alpha 255, showing the pattern
  // from desktop point (left, top).
  void expect_pattern(const shell::Result<shell::PngBytes>& png, int left, int top, uint32_t width,
                      uint32_t height) {
    ASSERT_TRUE(png) << png.error_text();
    auto decoded = png_test::decode_png(png.value());
    ASSERT_TRUE(decoded);
    ASSERT_EQ(decoded->width, width);
    ASSERT_EQ(decoded->height, height);
    ASSERT_EQ(decoded->bit_depth, 8);
    ASSERT_EQ(decoded->color_type, PNG_COLOR_TYPE_RGB_ALPHA);
    long wrong = 0;
    for (uint32_t y = 0; y < height; ++y) {
      for (uint32_t x = 0; x < width; ++x) {
        const Rgb want = pattern(left + static_cast<int>(x), top + static_cast<int>(y));
        const uint8_t* got = decoded->at(x, y);
        if (got[0] != want.r || got[1] != want.g || got[2] != want.b || got[3] != 255) {
          if (wrong++ < 3) {
            ADD_FAILURE() << "pixel " << x << "," << y << ": got " << int(got[0]) << ","
                          << int(got[1]) << "," << int(got[2]) << "," << int(got[3]) << " want "
                          << int(want.r) << "," << int(want.g) << "," << int(want.b) << ",255";
          }
        }
      }
    }
    EXPECT_EQ(wrong, 0);
  }

  PatternOnScreen pattern_;
  std::unique_ptr<shell::X11ScreenCapture> capture_ = shell::make_x11_screen_capture();
  shell::Screen screen_;
};

TEST_F(X11Capture, PrimaryScreenIsTheWholeSingleMonitor) {
  EXPECT_EQ(screen_.x, 0);
  EXPECT_EQ(screen_.y, 0);
  EXPECT_EQ(screen_.width, static_cast<uint32_t>(pattern_.width()));
  EXPECT_EQ(screen_.height, static_cast<uint32_t>(pattern_.height()));
  EXPECT_FALSE(capture_->screen_at_point(pattern_.width() + 5, 0));
  EXPECT_FALSE(capture_->screen_at_point(-1, 0));
}

TEST_F(X11Capture, AnAreaShowsExactlyThePixelsOnScreen) {
  expect_pattern(capture_->capture_area(screen_, 37, 53, 301, 199), 37, 53, 301, 199);
  expect_pattern(capture_->capture_area(screen_, 0, 0, 10, 10), 0, 0, 10, 10);
}

TEST_F(X11Capture, TheWholeScreenShowsExactlyThePixelsOnScreen) {
  expect_pattern(capture_->capture_screen(screen_), 0, 0, screen_.width, screen_.height);
}

TEST_F(X11Capture, AnAreaPartlyOffTheScreenIsClippedToIt) {
  const int w = pattern_.width();
  const int h = pattern_.height();
  const struct {
    int32_t x, y;
    uint32_t width, height;
    int left, top;
    uint32_t clipped_width, clipped_height;
  } cases[] = {
      {-20, -10, 100, 60, 0, 0, 80, 50},
      {w - 30, h - 20, 100, 100, w - 30, h - 20, 30, 20},
      {-50, 100, static_cast<uint32_t>(w) + 100, 10, 0, 100, static_cast<uint32_t>(w), 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    expect_pattern(capture_->capture_area(screen_, c.x, c.y, c.width, c.height), c.left, c.top,
                   c.clipped_width, c.clipped_height);
  }
}

TEST_F(X11Capture, AnAreaWhollyOffTheScreenFails) {
  const int w = pattern_.width();
  const int h = pattern_.height();
  const struct {
    int32_t x, y;
  } cases[] = {{w, 0}, {-60, 0}, {0, h}, {0, -60}, {w + 1000, h + 1000}};
  for (const auto& c : cases) {
    EXPECT_FALSE(capture_->capture_area(screen_, c.x, c.y, 50, 50)) << c.x << "," << c.y;
  }
  // Still in working order afterwards.
  expect_pattern(capture_->capture_area(screen_, 5, 6, 20, 30), 5, 6, 20, 30);
}

// A plain black window over the whole screen, mapped above the pattern.
class CoverOnScreen {
 public:
  explicit CoverOnScreen(Display* display) : display_(display) {
    const int screen = DefaultScreen(display_);
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.background_pixel = BlackPixel(display_, screen);
    window_ =
        XCreateWindow(display_, RootWindow(display_, screen), 0, 0, DisplayWidth(display_, screen),
                      DisplayHeight(display_, screen), 0, CopyFromParent, InputOutput,
                      CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
    XMapRaised(display_, window_);
    XSync(display_, False);
    for (int attempt = 0; attempt < 200 && !painted_; ++attempt) {
      XImage* probe =
          XGetImage(display_, DefaultRootWindow(display_), 7, 5, 1, 1, AllPlanes, ZPixmap);
      if (probe) {
        painted_ = (XGetPixel(probe, 0, 0) & 0xFFFFFF) == 0;
        XDestroyImage(probe);
      }
      if (!painted_) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  ~CoverOnScreen() {
    XDestroyWindow(display_, window_);
    XSync(display_, False);
  }
  CoverOnScreen(const CoverOnScreen&) = delete;
  CoverOnScreen& operator=(const CoverOnScreen&) = delete;

  bool ready() const { return painted_; }

 private:
  Display* display_;
  Window window_ = 0;
  bool painted_ = false;
};

bool all_black(const shell::Result<shell::PngBytes>& png) {
  if (!png) return false;
  auto decoded = png_test::decode_png(png.value());
  if (!decoded) return false;
  for (uint32_t y = 0; y < decoded->height; ++y) {
    for (uint32_t x = 0; x < decoded->width; ++x) {
      const uint8_t* got = decoded->at(x, y);
      if (got[0] != 0 || got[1] != 0 || got[2] != 0) return false;
    }
  }
  return true;
}

// What the overlay relies on: once frozen, areas come from the screen as it was, whatever
// is drawn over it afterwards, until the copy is dropped.
TEST_F(X11Capture, AFrozenScreenGivesItsAreasAsTheyWereUntilThawed) {
  ASSERT_TRUE(capture_->freeze(screen_));
  CoverOnScreen cover(pattern_.display());
  ASSERT_TRUE(cover.ready());
  expect_pattern(capture_->capture_area(screen_, 37, 53, 301, 199), 37, 53, 301, 199);
  expect_pattern(capture_->capture_area(screen_, -20, -10, 100, 60), 0, 0, 80, 50);
  EXPECT_FALSE(capture_->capture_area(screen_, pattern_.width(), 0, 50, 50));
  EXPECT_TRUE(all_black(capture_->capture_screen(screen_))) << "the whole screen is live";
  // The copy is the X server's: a pixmap of the screen's size that another connection reads.
  auto kept = capture_->kept_copy();
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->area, screen_);
  // 32 bits deep, so a window with an alpha channel can have it as its background: the
  // screen's channels where they were, every pixel opaque.
  EXPECT_EQ(kept->depth, 32);
  XImage* corner = XGetImage(pattern_.display(), kept->pixmap, 5, 7, 1, 1, AllPlanes, ZPixmap);
  ASSERT_NE(corner, nullptr);
  EXPECT_EQ(corner->depth, 32);
  const Visual* visual = DefaultVisual(pattern_.display(), DefaultScreen(pattern_.display()));
  EXPECT_EQ(XGetPixel(corner, 0, 0), to_pixel(visual, pattern(5, 7)) | 0xFF000000ul);
  XDestroyImage(corner);
  // A later freeze takes the screen as it is then.
  ASSERT_TRUE(capture_->freeze(screen_));
  EXPECT_TRUE(all_black(capture_->capture_area(screen_, 37, 53, 301, 199)));
  capture_->thaw();
  EXPECT_FALSE(capture_->kept_copy());
  EXPECT_TRUE(all_black(capture_->capture_area(screen_, 37, 53, 301, 199)));
}

// One shared segment and one encoder serve pictures of changing sizes and several
// callers at once.
TEST_F(X11Capture, ChangingSizesAndConcurrentCallersAllGetTheirOwnPicture) {
  expect_pattern(capture_->capture_area(screen_, 1, 2, 30, 40), 1, 2, 30, 40);
  expect_pattern(capture_->capture_screen(screen_), 0, 0, screen_.width, screen_.height);
  expect_pattern(capture_->capture_area(screen_, 100, 90, 640, 11), 100, 90, 640, 11);

  std::vector<shell::Result<shell::PngBytes>> results(6, shell::make_error("not run"));
  std::vector<std::thread> callers;
  for (int i = 0; i < 6; ++i) {
    callers.emplace_back([&, i] {
      results[i] = capture_->capture_area(screen_, i * 40, i * 30, 200 + i * 10, 100 + i);
    });
  }
  for (auto& caller : callers) caller.join();
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE("caller " + std::to_string(i));
    expect_pattern(results[i], i * 40, i * 30, 200 + i * 10, 100 + i);
  }
}

// Monitors as XRandR describes them: the one that contains (0, 0) is the primary
// screen, and areas are taken relative to it and clipped to it.
TEST_F(X11Capture, UsesTheXRandRMonitorThatContainsTheOrigin) {
  Display* display = pattern_.display();
  const Window root = DefaultRootWindow(display);
  const int half = pattern_.width() / 2;
  const int height = pattern_.height() / 2;
  auto add_monitor = [&](const char* name, int x, bool primary) {
    XRRMonitorInfo* monitor = XRRAllocateMonitor(display, 0);
    monitor->name = XInternAtom(display, name, False);
    monitor->x = x;
    monitor->y = 0;
    monitor->width = half;
    monitor->height = height;
    monitor->mwidth = 300;
    monitor->mheight = 200;
    monitor->primary = primary;
    XRRSetMonitor(display, root, monitor);
    XRRFreeMonitors(monitor);
  };
  add_monitor("LUMACREST-LEFT", 0, true);
  add_monitor("LUMACREST-RIGHT", half, false);
  XSync(display, False);

  auto screen = capture_->screen_at_point(0, 0);
  auto right = capture_->screen_at_point(half + 3, 3);
  ASSERT_TRUE(screen && right);
  EXPECT_EQ(screen->width, static_cast<uint32_t>(half));
  EXPECT_EQ(screen->height, static_cast<uint32_t>(height));
  EXPECT_EQ(right->x, half);
  expect_pattern(capture_->capture_area(*screen, half - 40, 10, 100, 20), half - 40, 10, 40, 20);
  expect_pattern(capture_->capture_area(*right, 5, 6, 50, 40), half + 5, 6, 50, 40);
  EXPECT_FALSE(capture_->capture_area(*screen, half, 0, 10, 10)) << "right of the monitor";

  XRRDeleteMonitor(display, root, XInternAtom(display, "LUMACREST-LEFT", False));
  XRRDeleteMonitor(display, root, XInternAtom(display, "LUMACREST-RIGHT", False));
  XSync(display, False);
  auto restored = capture_->screen_at_point(0, 0);
  ASSERT_TRUE(restored);
  EXPECT_EQ(restored->width, static_cast<uint32_t>(pattern_.width()));
}

}  // namespace

namespace {

// The grabber under the capture: the fast shared-memory path is the one taken on a
// local server, and the plain fallback reads the same pixels.
class X11Grabber : public X11Capture {
 protected:
  void expect_grab(shell::X11ScreenGrabber& grabber, const shell::Screen& area) {
    auto view = grabber.grab(area);
    ASSERT_TRUE(view) << view.error_text();
    expect_pattern(shell::encode_png(view.value()), area.x, area.y, area.width, area.height);
  }
};

TEST_F(X11Grabber, UsesOneSharedSegmentOnALocalServer) {
  shell::X11ScreenGrabber grabber;
  expect_grab(grabber, shell::Screen{3, 4, 50, 60});
  EXPECT_TRUE(grabber.uses_shared_memory());
  expect_grab(grabber, shell::Screen{0, 0, screen_.width, screen_.height});
  EXPECT_TRUE(grabber.uses_shared_memory());
}

// This process's shared memory mappings of at least `bytes`.
int shared_segments_of_at_least(std::size_t bytes) {
  std::ifstream maps("/proc/self/maps");
  int found = 0;
  for (std::string line; std::getline(maps, line);) {
    if (line.find("/SYSV") == std::string::npos) continue;
    const std::size_t dash = line.find('-');
    const std::size_t start = std::stoull(line.substr(0, dash), nullptr, 16);
    const std::size_t end = std::stoull(line.substr(dash + 1), nullptr, 16);
    if (end - start >= bytes) ++found;
  }
  return found;
}

TEST_F(X11Grabber, GivesItsSegmentBackAndMakesANewOneForTheNextGrab) {
  shell::X11ScreenGrabber grabber;
  grabber.release_kept();  // before any grab: nothing to give back
  const shell::Screen whole{0, 0, screen_.width, screen_.height};
  const std::size_t screen_bytes = std::size_t{screen_.width} * screen_.height * 4;
  // Others in this process (the toolkit's, earlier tests' grabbers) stay as they are.
  const int others = shared_segments_of_at_least(screen_bytes);
  expect_grab(grabber, whole);
  EXPECT_EQ(shared_segments_of_at_least(screen_bytes), others + 1);
  grabber.release_kept();
  EXPECT_EQ(shared_segments_of_at_least(screen_bytes), others);
  EXPECT_FALSE(grabber.uses_shared_memory());
  expect_grab(grabber, shell::Screen{7, 5, 90, 40});
  expect_grab(grabber, whole);
  EXPECT_TRUE(grabber.uses_shared_memory());
  EXPECT_EQ(shared_segments_of_at_least(screen_bytes), others + 1);
}

TEST_F(X11Grabber, PlainGetImageReadsTheSamePixels) {
  shell::X11ScreenGrabber grabber(false);
  expect_grab(grabber, shell::Screen{11, 12, 333, 222});
  EXPECT_FALSE(grabber.uses_shared_memory());
}

TEST_F(X11Grabber, AnAreaOutsideTheRootWindowIsAnErrorNotACrash) {
  for (bool shared : {true, false}) {
    shell::X11ScreenGrabber grabber(shared);
    EXPECT_FALSE(grabber.grab(shell::Screen{static_cast<int32_t>(screen_.width) - 5, 0, 10, 10}))
        << (shared ? "shared" : "plain");
    expect_grab(grabber, shell::Screen{1, 1, 8, 8});
  }
}

}  // namespace
