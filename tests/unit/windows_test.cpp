/*
 * Checks the window helpers on FakeShell. create_floating_window builds the bubble and moves it
 * near the bottom-right of the primary monitor's work area. show_main_window hides the bubble,
 * then unminimizes, shows and focuses main, stopping at the first failure. go_to_background hides
 * main and shows the bubble, building a new one if the old one was closed. The fake logs each
 * window call, so the tests check call order as well as the final visibility. Showing the bubble
 * also readies the capture once, on a runtime task.
 */
#include "host/windows.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "host/background_state.hpp"
#include "support/fake_shell.hpp"

namespace {

using Log = std::vector<std::string>;

// The work area starts at the monitor's origin and is 40 px shorter, so the expected corners
// follow from height - 40.
shell::Monitor monitor_at(int32_t x, int32_t y, uint32_t width, uint32_t height, double scale) {
  shell::Monitor monitor;
  monitor.position = {x, y};
  monitor.size = {width, height};
  monitor.work_position = {x, y};
  monitor.work_size = {width, height - 40};
  monitor.scale_factor = scale;
  return monitor;
}

TEST(FloatingWindow, CornerFollowsThePrimaryMonitorInPhysicalPixels) {
  struct Case {
    shell::Monitor monitor;
    shell::PhysicalPosition expected;
  };
  // Worked example: 1920x1080 gives a 1920x1040 work area, and 1624, 944 sits 296 left of its
  // right edge and 96 above its bottom. The same offsets hold at scale 2.0 (2560 - 296, 1400 -
  // 96). They also hold on the monitor at -1920, -200, giving -296 and -200 + 1040 - 96 = 744.
  const Case cases[] = {
      {monitor_at(0, 0, 1920, 1080, 1.0), {1624, 944}},
      {monitor_at(0, 0, 1920, 1080, 1.5), {1624, 944}},  // offsets do not scale
      {monitor_at(0, 0, 2560, 1440, 2.0), {2264, 1304}},
      {monitor_at(-1920, -200, 1920, 1080, 1.0), {-296, 744}},
  };
  for (const auto& c : cases) {
    fake::FakeShell app;
    app.set_primary_monitor(c.monitor);
    ASSERT_TRUE(host::create_floating_window(app));
    EXPECT_EQ(app.window("floating")->position, c.expected)
        << c.monitor.size.width << "x" << c.monitor.size.height;
    // A successful create builds and then moves, with no other call.
    EXPECT_EQ(app.log(), (Log{"build floating", "floating.move"}));
  }
}

TEST(FloatingWindow, StaysWhereTheSystemPutItWithoutAPrimaryMonitor) {
  fake::FakeShell app;
  app.set_primary_monitor(std::nullopt);
  ASSERT_TRUE(host::create_floating_window(app));
  // Without a primary monitor no move is attempted, and creation still succeeds.
  EXPECT_EQ(app.log(), (Log{"build floating"}));
}

TEST(FloatingWindow, FailedMonitorQueryOrMoveLeavesTheWindowRegistered) {
  for (const std::string failing : {"floating.primary_monitor", "floating.move"}) {
    fake::FakeShell app;
    app.set_primary_monitor(monitor_at(0, 0, 1920, 1080, 1.0));
    app.fail_next(failing, "boom " + failing);
    auto created = host::create_floating_window(app);
    ASSERT_FALSE(created);
    EXPECT_EQ(created.error_text(), "boom " + failing);
    // The window was built before the failing step, so it stays in the shell even though the call
    // reports the error.
    EXPECT_TRUE(app.window("floating").has_value());
  }
}

TEST(FloatingWindow, BuildFailureIsPassedOn) {
  fake::FakeShell app;
  app.fail_next("build floating", "no display");
  auto created = host::create_floating_window(app);
  ASSERT_FALSE(created);
  EXPECT_EQ(created.error_text(), "no display");
  // A failed build leaves no floating window behind.
  EXPECT_FALSE(app.window("floating").has_value());
}

TEST(ShowMainWindow, HidesTheBubbleThenRestoresShowsAndFocusesMain) {
  fake::FakeShell app;
  app.add_window("main", false, /*minimized=*/true);
  app.add_window("floating", true);
  ASSERT_TRUE(host::show_main_window(app));
  // The bubble is hidden before main is touched, and main's steps follow in this fixed order.
  EXPECT_EQ(app.log(), (Log{"floating.hide", "main.unminimize", "main.show", "main.focus"}));
  const auto main = app.window("main");
  const auto floating = app.window("floating");
  EXPECT_TRUE(main->visible);
  EXPECT_FALSE(main->minimized);
  EXPECT_FALSE(floating->visible);
}

TEST(ShowMainWindow, WithoutMainOnlyHidesTheBubble) {
  fake::FakeShell app;
  app.add_window("floating", true);
  ASSERT_TRUE(host::show_main_window(app));
  EXPECT_EQ(app.log(), (Log{"floating.hide"}));
}

TEST(ShowMainWindow, StopsAtTheFirstFailure) {
  struct Case {
    std::string failing;
    Log expected;
  };
  // Each case fails one step. The log holds only the steps before it, since failed calls are not
  // logged and later ones are never made.
  const Case cases[] = {
      {"floating.hide", {}},
      {"main.unminimize", {"floating.hide"}},
      {"main.show", {"floating.hide", "main.unminimize"}},
      {"main.focus", {"floating.hide", "main.unminimize", "main.show"}},
  };
  for (const auto& c : cases) {
    fake::FakeShell app;
    app.add_window("main", false);
    app.add_window("floating", true);
    app.fail_next(c.failing, "failed " + c.failing);
    auto shown = host::show_main_window(app);
    ASSERT_FALSE(shown);
    EXPECT_EQ(shown.error_text(), "failed " + c.failing);
    EXPECT_EQ(app.log(), c.expected) << c.failing;
  }
}

// A shell with the application state the host keeps, as the app registers it at start.
class GoToBackground : public ::testing::Test {
 protected:
  GoToBackground() { app.managed_state().manage(std::make_shared<host::BackgroundState>()); }
  fake::FakeShell app;
};

TEST_F(GoToBackground, HidesMainAndShowsTheSameBubbleEachTime) {
  app.set_primary_monitor(monitor_at(0, 0, 1920, 1080, 1.0));
  app.add_window("main", true);
  ASSERT_TRUE(host::create_floating_window(app));
  app.clear_log();
  ASSERT_TRUE(host::go_to_background(app));
  ASSERT_TRUE(host::go_to_background(app));
  // The second call repeats hide and show on the existing bubble. windows_built stays 1 because
  // main was added rather than built, so no second bubble was made.
  EXPECT_EQ(app.log(), (Log{"main.hide", "floating.show", "main.hide", "floating.show"}));
  EXPECT_EQ(app.windows_built(), 1);
  const auto main = app.window("main");
  const auto floating = app.window("floating");
  EXPECT_FALSE(main->visible);
  EXPECT_TRUE(floating->visible);
}

TEST_F(GoToBackground, MakesANewBubbleAtTheCornerWhenTheOldOneWasClosed) {
  app.set_primary_monitor(monitor_at(0, 0, 1920, 1080, 1.0));
  app.add_window("main", true);
  ASSERT_TRUE(host::create_floating_window(app));
  // The bubble is moved away and then closed, so the new position shows it was built fresh at the
  // corner and not reused.
  ASSERT_TRUE(app.get_window("floating")->set_position({10, 10}));  // dragged away
  app.close_window("floating");
  app.clear_log();
  ASSERT_TRUE(host::go_to_background(app));
  EXPECT_EQ(app.log(), (Log{"main.hide", "build floating", "floating.move", "floating.show"}));
  EXPECT_EQ(app.window("floating")->position, (shell::PhysicalPosition{1624, 944}));
}

TEST_F(GoToBackground, FailingToHideMainKeepsTheBubbleHidden) {
  app.add_window("main", true);
  app.add_window("floating", false);
  app.fail_next("main.hide", "cannot hide");
  auto result = host::go_to_background(app);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error_text(), "cannot hide");
  EXPECT_FALSE(app.window("floating")->visible);
  // Shutdown lets any started task finish first, so warm_ups counts every warm-up begun; zero
  // shows that a failed hide starts none.
  app.runtime().shutdown();
  EXPECT_EQ(app.warm_ups(), 0) << "no bubble, nothing readied";
}

// The bubble's screen button captures at once: the capture is readied as the bubble shows,
// once however often the app goes to the background.
TEST_F(GoToBackground, TheBubbleShownReadiesTheCaptureOnce) {
  app.add_window("main", true);
  app.add_window("floating", false);
  ASSERT_TRUE(host::go_to_background(app));
  // show_main_window hides the bubble between the two trips to the background, and the second
  // showing must not ready the capture again.
  ASSERT_TRUE(host::show_main_window(app));
  ASSERT_TRUE(host::go_to_background(app));
  app.runtime().shutdown();  // the warm-up runs on a task thread: now all of it has run
  EXPECT_EQ(app.warm_ups(), 1);
  // expected_pictures records the picture size each warm-up readied: a single kWarmUpPictureBytes
  // entry.
  EXPECT_EQ(app.expected_pictures(), std::vector<std::size_t>{fake::kWarmUpPictureBytes});
}

}  // namespace
