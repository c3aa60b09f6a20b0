/*
 * Tests finish_capture, the cancel command and end_capture_of_lost_pages against the fixture's
 * fake shell. Each test compares the exact ordered step log, the events sent and the capturing and
 * main_was_visible flags. Tests first open an overlay capture with open_capture_overlay, so one
 * capture-overlay-open event is already recorded, then run the ending path. The failure tables
 * make one named step fail through fail_next. They check that every later step is skipped while
 * the flags keep whatever the ending had already set.
 */
#include <gtest/gtest.h>

#include "capture_fixture.hpp"
#include "host/capture.hpp"
#include "host/capture_commands.hpp"

namespace {

using capture_test::CaptureTest;
using capture_test::kNoBytes;
using capture_test::kThreeZeroBytes;
using capture_test::Log;
using capture_test::run_command;

// A full finish in order: the overlay is hidden, the bubble hidden twice, and main unminimised,
// shown and focused, with the result emitted last.
const Log kFinishLog = {"capture.hide", "floating.hide", "floating.hide",      "main.unminimize",
                        "main.show",    "main.focus",    "emit capture-result"};

using FinishCapture = CaptureTest;

TEST_F(FinishCapture, HidesOverlayAndBubbleShowsMainThenSendsTheResult) {
  open_overlay();
  ASSERT_TRUE(host::finish_capture(shell, kThreeZeroBytes));
  EXPECT_EQ(shell.log(), kFinishLog);
  EXPECT_FALSE(capturing());
  // Unlike cancel, finish resets main_was_visible.
  EXPECT_FALSE(main_was_visible());
  EXPECT_TRUE(visible("main"));
  EXPECT_FALSE(visible("capture"));
  EXPECT_FALSE(visible("floating"));
}

TEST_F(FinishCapture, ResultCarriesBackgroundBeforeUrlOnTheWire) {
  open_overlay();
  ASSERT_TRUE(host::finish_capture(shell, kThreeZeroBytes));
  ASSERT_EQ(shell.events().size(), 2u);
  const auto [name, payload] = shell.events()[1];
  EXPECT_EQ(name, "capture-result");
  // The exact serialized text pins both the key order and the values; the URL holds the three zero
  // bytes.
  EXPECT_EQ(payload.dump(), R"({"background":false,"url":"data:image/png;base64,AAAA"})");
}

TEST_F(FinishCapture, BackgroundIsTrueWhenTheOverlayOpenedWithMainOffScreen) {
  const struct {
    const char* name;
    bool visible;
    bool minimized;
  } cases[] = {{"hidden", false, false}, {"minimised", true, true}};
  for (const auto& c : cases) {
    fake::FakeShell app;
    app.managed_state().manage(std::make_shared<host::BackgroundState>());
    app.add_window("main", c.visible, c.minimized);
    app.add_window("capture", false);
    ASSERT_TRUE(host::open_capture_overlay(app));
    ASSERT_TRUE(host::finish_capture(app, kNoBytes));
    ASSERT_EQ(app.events().size(), 2u) << c.name;
    EXPECT_EQ(app.events()[1].second["background"], true) << c.name;
  }
}

TEST_F(FinishCapture, WithoutMainWindowDropsThePictureQuietly) {
  open_overlay();
  shell.add_window("floating", true);
  shell.close_window("main");
  ASSERT_TRUE(host::finish_capture(shell, kThreeZeroBytes));
  // Without main, only the overlay and bubble are hidden and no result is emitted, yet the call
  // succeeds and both flags are reset.
  EXPECT_EQ(shell.log(), (Log{"capture.hide", "floating.hide"}));
  EXPECT_EQ(event_names(), (std::vector<std::string>{"capture-overlay-open"}));
  EXPECT_FALSE(capturing());
  EXPECT_FALSE(main_was_visible());
  EXPECT_FALSE(visible("floating"));
}

TEST_F(FinishCapture, AFailingStepEndsItWithTheFlagsAsFarAsItGot) {
  struct Case {
    const char* failing;
    Log done;
    bool main_was_visible_after;
  };
  // Each row names the failing step, the steps logged before it, and main_was_visible afterwards.
  // The flag is still true when the overlay or bubble hide fails and false from main.show on, so
  // finish clears it between those steps.
  const Case cases[] = {
      {"capture.hide", {}, true},
      {"floating.hide", {"capture.hide"}, true},
      {"main.show", {"capture.hide", "floating.hide", "floating.hide", "main.unminimize"}, false},
      {"emit capture-result",
       {"capture.hide", "floating.hide", "floating.hide", "main.unminimize", "main.show",
        "main.focus"},
       false},
  };
  for (const auto& c : cases) {
    fake::FakeShell app;
    auto state = std::make_shared<host::BackgroundState>();
    app.managed_state().manage(state);
    app.add_window("main", true);
    app.add_window("capture", false);
    app.add_window("floating", false);
    ASSERT_TRUE(host::open_capture_overlay(app));
    app.add_window("floating", true);  // shows whether the bubble was left as it was
    app.clear_log();
    // The failing step's text becomes the error that finish_capture returns.
    app.fail_next(c.failing, std::string("broken: ") + c.failing);

    auto finished = host::finish_capture(app, kThreeZeroBytes);
    ASSERT_FALSE(finished) << c.failing;
    EXPECT_EQ(finished.error_text(), std::string("broken: ") + c.failing);
    EXPECT_EQ(app.log(), c.done) << c.failing;
    // capturing is already false in every row, even when the very first step fails.
    EXPECT_FALSE(state->capturing.load()) << c.failing;
    EXPECT_EQ(state->main_was_visible.load(), c.main_was_visible_after) << c.failing;
    // The only event is the overlay's open; no row reaches the result.
    EXPECT_EQ(app.events().size(), 1u) << c.failing << ": no capture-result";
    if (std::string(c.failing) == "capture.hide") {
      EXPECT_TRUE(app.window("floating")->visible) << "the bubble is left unchanged";
    }
  }
}

using CancelCapture = CaptureTest;

TEST_F(CancelCapture, HidesTheOverlayAnnouncesThenRestoresMain) {
  open_overlay();
  auto reply = run_command(host::kCancelCaptureCommand, shell);
  ASSERT_TRUE(reply);
  EXPECT_TRUE(reply.value().is_null());
  // Cancel emits capture-cancelled right after hiding the overlay, before the bubble and main
  // steps.
  EXPECT_EQ(shell.log(), (Log{"capture.hide", "emit capture-cancelled", "floating.hide",
                              "main.unminimize", "main.show", "main.focus"}));
  // The cancel event carries a null payload.
  EXPECT_TRUE(shell.events().back().second.is_null());
  EXPECT_FALSE(capturing());
  EXPECT_TRUE(main_was_visible()) << "cancel leaves the remembered value alone";
  EXPECT_TRUE(visible("main"));
}

TEST_F(CancelCapture, BringsMainBackEvenWhenTheCaptureBeganInTheBackground) {
  // Main is re-added hidden and the bubble shown before the overlay opens; cancel still shows main
  // and hides the bubble.
  shell.add_window("main", false);
  shell.add_window("floating", true);
  open_overlay();
  ASSERT_TRUE(run_command(host::kCancelCaptureCommand, shell));
  EXPECT_TRUE(visible("main"));
  EXPECT_FALSE(visible("floating"));
  EXPECT_FALSE(visible("capture"));
}

TEST_F(CancelCapture, WithoutMainWindowSendsNoEventButStillHidesTheBubble) {
  open_overlay();
  shell.close_window("main");
  shell.add_window("floating", true);
  ASSERT_TRUE(run_command(host::kCancelCaptureCommand, shell));
  // Without main, no event is sent, but the bubble is still hidden.
  EXPECT_EQ(shell.log(), (Log{"capture.hide", "floating.hide"}));
  EXPECT_EQ(event_names(), (std::vector<std::string>{"capture-overlay-open"}));
}

TEST_F(CancelCapture, AFailingStepIsRepliedAndTheRestIsSkipped) {
  struct Case {
    const char* failing;
    Log done;
  };
  // Each row names the failing step and the steps logged before it. The flag checks below show
  // capturing is cleared before any step and main_was_visible is never touched.
  const Case cases[] = {
      {"capture.hide", {}},
      {"emit capture-cancelled", {"capture.hide"}},
      {"main.show", {"capture.hide", "emit capture-cancelled", "floating.hide", "main.unminimize"}},
  };
  for (const auto& c : cases) {
    fake::FakeShell app;
    auto state = std::make_shared<host::BackgroundState>();
    app.managed_state().manage(state);
    app.add_window("main", true);
    app.add_window("capture", false);
    app.add_window("floating", false);
    ASSERT_TRUE(host::open_capture_overlay(app));
    app.clear_log();
    app.fail_next(c.failing, std::string("broken: ") + c.failing);

    auto reply = run_command(host::kCancelCaptureCommand, app);
    ASSERT_FALSE(reply) << c.failing;
    EXPECT_EQ(reply.error_text(), std::string("broken: ") + c.failing);
    EXPECT_EQ(app.log(), c.done) << c.failing;
    EXPECT_FALSE(state->capturing.load()) << c.failing << ": cleared first";
    EXPECT_TRUE(state->main_was_visible.load()) << c.failing;
  }
}

// The user closed the overlay window with the system's close key: the capture is still
// "under way" until something clears it, and the next overlay gets a new window.
TEST_F(CancelCapture, AClosedOverlayBlocksNewCapturesUntilCancelThenIsRebuilt) {
  open_overlay();
  // Closing the overlay window leaves capturing set, so a new open does nothing.
  shell.close_window("capture");
  ASSERT_TRUE(host::open_capture_overlay(shell));
  EXPECT_TRUE(shell.log().empty()) << "still capturing: nothing happens";

  // After the cancel, opening builds a new overlay window; windows_built counts the builds, one
  // here.
  ASSERT_TRUE(run_command(host::kCancelCaptureCommand, shell));
  shell.clear_log();
  ASSERT_TRUE(host::open_capture_overlay(shell));
  EXPECT_EQ(shell.windows_built(), 1);
  EXPECT_TRUE(visible("capture"));
}

// The web process of the pages ended. An overlay capture under way ends as a cancel
// would, so the next capture can start; without one, no window moves.
using LostPages = CaptureTest;

TEST_F(LostPages, EndAnOverlayCaptureAsACancelWouldAndLetTheNextOneStart) {
  shell.add_window("main", false);
  shell.add_window("floating", true);
  open_overlay();
  // Lost pages during a capture log the same steps, in the same order, as a cancel.
  host::end_capture_of_lost_pages(shell);
  EXPECT_EQ(shell.log(), (Log{"capture.hide", "emit capture-cancelled", "floating.hide",
                              "main.unminimize", "main.show", "main.focus"}));
  EXPECT_FALSE(capturing());
  EXPECT_TRUE(visible("main"));
  EXPECT_FALSE(visible("capture"));

  shell.clear_log();
  ASSERT_TRUE(host::open_capture_overlay(shell));
  EXPECT_TRUE(visible("capture")) << "the next capture opens the overlay again";
}

TEST_F(LostPages, LeaveTheWindowsAsTheyAreWhenNoCaptureIsUnderWay) {
  struct Case {
    const char* name;
    bool main_visible;
    bool floating_visible;
  };
  // With no capture under way, nothing is logged or emitted and both windows keep their
  // visibility.
  for (const Case& c : {Case{"foreground", true, false}, Case{"background", false, true}}) {
    shell.add_window("main", c.main_visible);
    shell.add_window("floating", c.floating_visible);
    shell.clear_log();
    host::end_capture_of_lost_pages(shell);
    EXPECT_TRUE(shell.log().empty()) << c.name;
    EXPECT_TRUE(shell.events().empty()) << c.name;
    EXPECT_EQ(visible("main"), c.main_visible) << c.name;
    EXPECT_EQ(visible("floating"), c.floating_visible) << c.name;
    EXPECT_FALSE(capturing()) << c.name;
  }
}

}  // namespace
