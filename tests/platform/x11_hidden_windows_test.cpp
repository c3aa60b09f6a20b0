// The watch of windows on their way off the screen, against a real X server: a window of a
// known colour over a background the X server paints itself; the wait must end only once
// the screen under the window shows the background again, and must not hang on a window
// that never goes.

#include "shell/platform/x11/x11_hidden_windows.hpp"

#include <gtest/gtest.h>

#include <chrono>

// clang-format off
#include <X11/Xlib.h>
#include <X11/Xutil.h>
// clang-format on

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr unsigned long kBackground = 0x3366aa;
constexpr unsigned long kWindowColour = 0xee2211;

class HiddenWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    display_ = XOpenDisplay(nullptr);
    ASSERT_NE(display_, nullptr) << "no X server (DISPLAY?)";
    const Window root = DefaultRootWindow(display_);
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.background_pixel = kBackground;
    desktop_ = XCreateWindow(display_, root, 0, 0, 400, 300, 0, CopyFromParent, InputOutput,
                             CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
    XMapWindow(display_, desktop_);
    attributes.background_pixel = kWindowColour;
    window_ = XCreateWindow(display_, root, 50, 40, 120, 80, 0, CopyFromParent, InputOutput,
                            CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
    XMapRaised(display_, window_);
    XSync(display_, False);
  }
  void TearDown() override {
    if (!display_) return;
    XDestroyWindow(display_, window_);
    XDestroyWindow(display_, desktop_);
    XCloseDisplay(display_);
  }

  unsigned long screen_at(int x, int y) {
    XImage* probe =
        XGetImage(display_, DefaultRootWindow(display_), x, y, 1, 1, AllPlanes, ZPixmap);
    if (!probe) return 0;
    const unsigned long value = XGetPixel(probe, 0, 0) & 0xFFFFFF;
    XDestroyImage(probe);
    return value;
  }

  Display* display_ = nullptr;
  Window desktop_ = 0;
  Window window_ = 0;
};

TEST_F(HiddenWindows, TheWaitEndsOnceTheAreaUnderTheWindowIsDrawnAgain) {
  ASSERT_EQ(screen_at(60, 50), kWindowColour);
  shell::HiddenWindowWatch watch(milliseconds(5000));
  watch.will_hide(window_);
  EXPECT_EQ(watch.watched(), 1u);
  // The unmap comes from another connection, as the toolkit's does.
  XUnmapWindow(display_, window_);
  XFlush(display_);
  const auto start = Clock::now();
  watch.wait();
  EXPECT_LT(Clock::now() - start, milliseconds(2000)) << "ended by the events, not the limit";
  EXPECT_EQ(watch.watched(), 0u);
  EXPECT_EQ(screen_at(60, 50), kBackground);
  EXPECT_EQ(screen_at(50 + 119, 40 + 79), kBackground);
}

TEST_F(HiddenWindows, AWindowThatIsNotOnScreenIsNotWaitedFor) {
  XUnmapWindow(display_, window_);
  XSync(display_, False);
  shell::HiddenWindowWatch watch(milliseconds(5000));
  watch.will_hide(window_);
  EXPECT_EQ(watch.watched(), 0u);
  watch.will_hide(0x7fffff);  // no such window
  EXPECT_EQ(watch.watched(), 0u);
  const auto start = Clock::now();
  watch.wait();
  EXPECT_LT(Clock::now() - start, milliseconds(1000));
}

TEST_F(HiddenWindows, AWindowThatNeverGoesIsGivenUpAtTheLimit) {
  shell::HiddenWindowWatch watch(milliseconds(300));
  watch.will_hide(window_);
  watch.will_hide(window_);  // a second hide of the same window adds nothing
  EXPECT_EQ(watch.watched(), 1u);
  const auto start = Clock::now();
  watch.wait();
  EXPECT_GE(Clock::now() - start, milliseconds(250));
  EXPECT_EQ(watch.watched(), 0u);
  EXPECT_EQ(screen_at(60, 50), kWindowColour);
}

// A window inside a frame (as a reparenting window manager keeps it) is off the screen only
// once the frame is: the watch follows the frame.
TEST_F(HiddenWindows, AFramedWindowIsWatchedThroughItsFrame) {
  XSetWindowAttributes attributes{};
  attributes.override_redirect = True;
  attributes.background_pixel = 0x00ff00;
  Window frame =
      XCreateWindow(display_, DefaultRootWindow(display_), 200, 100, 100, 100, 0, CopyFromParent,
                    InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
  attributes.background_pixel = kWindowColour;
  Window client = XCreateWindow(display_, frame, 10, 10, 80, 80, 0, CopyFromParent, InputOutput,
                                CopyFromParent, CWBackPixel, &attributes);
  XMapWindow(display_, client);
  XMapRaised(display_, frame);
  XSync(display_, False);

  shell::HiddenWindowWatch watch(milliseconds(400));
  watch.will_hide(client);
  XUnmapWindow(display_, client);  // the client alone: its frame stays on screen
  XFlush(display_);
  auto start = Clock::now();
  watch.wait();
  EXPECT_GE(Clock::now() - start, milliseconds(350)) << "the frame was still on screen";

  watch.will_hide(frame);
  XUnmapWindow(display_, frame);
  XFlush(display_);
  start = Clock::now();
  watch.wait();
  EXPECT_LT(Clock::now() - start, milliseconds(350));
  EXPECT_EQ(screen_at(250, 150), kBackground);
  XDestroyWindow(display_, frame);
}

}  // namespace
