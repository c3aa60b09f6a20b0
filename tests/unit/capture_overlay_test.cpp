/*
 * Tests of host::open_capture_overlay against a fake shell. They check the order of window steps
 * the fake logs, the main-window flag the call stores in the shared BackgroundState, how a failing
 * step ends the request, and the screen copy and one-time warm-up that follow an overlay. The
 * fixture's `shell` already has main and capture windows, and helpers such as visible(),
 * capturing(), main_was_visible() and open_overlay() read or drive it. Tests with their own set-up
 * build a fresh FakeShell and manage a BackgroundState on it, because the call reads that state.
 * Each expected Log lists calls in the order the fake recorded them.
 */
#include <gtest/gtest.h>

#include <vector>

#include "capture_fixture.hpp"
#include "host/capture.hpp"
#include "host/capture_commands.hpp"

namespace {

using capture_test::CaptureTest;
using capture_test::Log;

using OpenOverlay = CaptureTest;

// The added bubble is visible, so it is hidden first. The overlay is shown only after the
// announcement, and the single emitted event carries a null payload.
TEST_F(OpenOverlay, HidesMainAndBubbleAnnouncesThenShowsAndFocusesTheOverlay) {
  shell.add_window("floating", true);
  ASSERT_TRUE(host::open_capture_overlay(shell));
  EXPECT_EQ(shell.log(), (Log{"floating.hide", "main.hide", "settle", "capture.freeze",
                              "emit capture-overlay-open", "capture.show", "capture.focus"}));
  ASSERT_EQ(shell.events().size(), 1u);
  EXPECT_TRUE(shell.events()[0].second.is_null());
  // These read the flags the call left in the shared state: the capture is claimed, and the
  // fixture's visible main window is remembered as on screen.
  EXPECT_TRUE(capturing());
  EXPECT_TRUE(main_was_visible());
  EXPECT_TRUE(visible("capture"));
  EXPECT_FALSE(visible("main"));
  EXPECT_FALSE(visible("floating"));
}

TEST_F(OpenOverlay, RemembersWhetherTheMainWindowWasOnScreen) {
  struct Case {
    const char* name;
    bool has_main;
    bool visible;
    bool minimized;
    const char* failing_query;  // a failed query counts as "not visible" / "not minimised"
    bool expected;
  };
  // Only a main window that is visible and not minimised counts as on screen. In the last case the
  // window is minimised, but its failed query reads as not minimised, so the flag ends true.
  const Case cases[] = {
      {"visible", true, true, false, nullptr, true},
      {"minimised", true, true, true, nullptr, false},
      {"hidden", true, false, false, nullptr, false},
      {"no main window", false, false, false, nullptr, false},
      {"visibility query fails", true, true, false, "main.is_visible", false},
      {"minimised query fails", true, true, true, "main.is_minimized", true},
  };
  for (const auto& c : cases) {
    // A fresh shell and state per case, so no claim or flag carries over from the case before.
    fake::FakeShell app;
    auto state = std::make_shared<host::BackgroundState>();
    app.managed_state().manage(state);
    // Starting the flag at the opposite of the expected value proves the call writes it in every
    // case instead of leaving it.
    state->main_was_visible.exchange(!c.expected);
    if (c.has_main) app.add_window("main", c.visible, c.minimized);
    app.add_window("capture", false);
    if (c.failing_query) app.fail_next(c.failing_query, "query failed");
    ASSERT_TRUE(host::open_capture_overlay(app)) << c.name;
    EXPECT_EQ(state->main_was_visible.load(), c.expected) << c.name;
    if (c.has_main) {
      // Whatever the flag ends as, the main window is hidden afterwards.
      EXPECT_FALSE(app.window("main")->visible) << c.name;
    }
  }
}

// The claim is already taken by open_overlay(), so a second request still succeeds but emits no
// second event and keeps the remembered flag.
TEST_F(OpenOverlay, DoesNothingWhileACaptureIsUnderWay) {
  open_overlay();
  shell.add_window("main", false);  // even a changed main window leaves the flag alone
  ASSERT_TRUE(host::open_capture_overlay(shell));
  // Nothing was logged by this call, so it touched no window.
  EXPECT_TRUE(shell.log().empty());
  EXPECT_EQ(shell.events().size(), 1u);
  EXPECT_TRUE(capturing());
  EXPECT_TRUE(main_was_visible());
}

// A closed capture window is rebuilt right after the bubble is hidden and before main is hidden,
// with the /capture route. It then goes through the same freeze, announce, show and focus steps.
TEST_F(OpenOverlay, RebuildsAClosedCaptureWindowBeforeShowingIt) {
  shell.close_window("capture");
  ASSERT_TRUE(host::open_capture_overlay(shell));
  EXPECT_EQ(shell.log(),
            (Log{"floating.hide", "build capture", "main.hide", "settle", "capture.freeze",
                 "emit capture-overlay-open", "capture.show", "capture.focus"}));
  auto overlay = shell.window("capture");
  ASSERT_TRUE(overlay);
  EXPECT_EQ(overlay->attributes.route, "/capture");
  EXPECT_TRUE(overlay->visible);
}

// With neither main nor bubble present, no hide is logged and the settle step still runs. The flag
// is false because there was no main window to see.
TEST_F(OpenOverlay, WorksWithoutMainOrBubble) {
  shell.close_window("main");
  shell.close_window("floating");
  ASSERT_TRUE(host::open_capture_overlay(shell));
  EXPECT_EQ(shell.log(), (Log{"settle", "capture.freeze", "emit capture-overlay-open",
                              "capture.show", "capture.focus"}));
  EXPECT_FALSE(main_was_visible());
}

// A failing step returns its text, gives the claim back and undoes nothing before it.
TEST_F(OpenOverlay, AFailingStepReleasesTheClaimAndStopsThere) {
  // `done` is the log expected when the `failing` step breaks: the steps before it, never the
  // failing step itself.
  struct Case {
    const char* failing;
    // Leaving the capture window out makes the build step run, so it can be made to fail.
    bool close_overlay;
    Log done;
  };
  // No case breaks settle or capture.freeze; those failures are only reported and the overlay
  // still opens, as a later test shows.
  const Case cases[] = {
      {"floating.hide", false, {}},
      {"build capture", true, {"floating.hide"}},
      {"main.hide", false, {"floating.hide"}},
      {"emit capture-overlay-open",
       false,
       {"floating.hide", "main.hide", "settle", "capture.freeze"}},
      {"capture.show",
       false,
       {"floating.hide", "main.hide", "settle", "capture.freeze", "emit capture-overlay-open"}},
      {"capture.focus",
       false,
       {"floating.hide", "main.hide", "settle", "capture.freeze", "emit capture-overlay-open",
        "capture.show"}},
  };
  for (const auto& c : cases) {
    fake::FakeShell app;
    auto state = std::make_shared<host::BackgroundState>();
    app.managed_state().manage(state);
    app.add_window("main", true);
    app.add_window("floating", true);
    if (!c.close_overlay) app.add_window("capture", false);
    app.fail_next(c.failing, std::string("broken: ") + c.failing);

    auto opened = host::open_capture_overlay(app);
    ASSERT_FALSE(opened) << c.failing;
    EXPECT_EQ(opened.error_text(), std::string("broken: ") + c.failing);
    EXPECT_EQ(app.log(), c.done) << c.failing;
    // The claim is given back on every failure, which the retry below depends on.
    EXPECT_FALSE(state->capturing.load()) << c.failing;
    EXPECT_TRUE(state->main_was_visible.load()) << c.failing << ": the computed value stays";

    // Released: the next request opens the overlay.
    app.clear_log();
    // The retry succeeds without clearing the injected failure, so that failure was used up by the
    // first attempt. In the build case the window is built now.
    ASSERT_TRUE(host::open_capture_overlay(app)) << c.failing;
    EXPECT_TRUE(app.window("capture")->visible) << c.failing;
  }
}

// When the announcement fails, the windows already hidden stay hidden and the overlay is never
// shown, so none of the app is on screen.
TEST_F(OpenOverlay, AFailedAnnouncementLeavesMainAndBubbleHiddenWithNoOverlay) {
  shell.add_window("floating", true);
  shell.fail_next("emit capture-overlay-open", "no bridge");
  ASSERT_FALSE(host::open_capture_overlay(shell));
  EXPECT_FALSE(visible("main"));
  EXPECT_FALSE(visible("floating"));
  EXPECT_FALSE(visible("capture"));
}

// The overlay's picture is the screen once the app's windows are off it, taken before the
// overlay shows; every way out of the capture drops it.
TEST_F(OpenOverlay, TheScreenIsKeptFromBeforeTheOverlayShowsUntilTheCaptureEnds) {
  ASSERT_TRUE(host::open_capture_overlay(shell));
  // The kept copy is the fake's primary screen, 1920 by 1080 at the origin, frozen once by this
  // open.
  EXPECT_EQ(shell.frozen_screen(), (shell::Screen{0, 0, 1920, 1080}));
  EXPECT_EQ(shell.freezes(), 1);
  auto built = shell.window("capture");
  ASSERT_TRUE(built);
  // Handing a 50 by 50 region at 10,10 to the capture command ends the capture.
  auto reply = capture_test::run_command(host::kCaptureRegionCommand, shell,
                                         capture_test::region(10, 10, 50, 50));
  ASSERT_TRUE(reply) << reply.error_text();
  EXPECT_FALSE(shell.frozen_screen()) << "the hand-over drops the copy";

  // The hand-over released the claim, so this open runs every step again, freeze included.
  ASSERT_TRUE(host::open_capture_overlay(shell));
  EXPECT_EQ(shell.freezes(), 2) << "a new overlay capture takes a new copy";
  reply = capture_test::run_command(host::kCancelCaptureCommand, shell);
  ASSERT_TRUE(reply) << reply.error_text();
  EXPECT_FALSE(shell.frozen_screen()) << "so does a cancel";
}

// A rebuilt capture window is transparent and set to show the screen copy taken before it appears.
TEST_F(OpenOverlay, TheCaptureWindowShowsTheKeptScreen) {
  shell.close_window("capture");
  ASSERT_TRUE(host::open_capture_overlay(shell));
  auto built = shell.window("capture");
  ASSERT_TRUE(built);
  EXPECT_TRUE(built->attributes.shows_screen_copy);
  EXPECT_TRUE(built->attributes.transparent);
}

// The capture's first-use costs are paid once the first overlay is up (the user's press and
// drag leave time for them), and only then: later overlays, and captures, find them paid.
TEST_F(OpenOverlay, TheFirstOverlayReadiesTheCaptureOnce) {
  // Three overlays are opened, one ended by cancel and one by a region capture, yet a single
  // warm-up is expected.
  ASSERT_TRUE(host::open_capture_overlay(shell));
  auto reply = capture_test::run_command(host::kCancelCaptureCommand, shell);
  ASSERT_TRUE(reply) << reply.error_text();
  ASSERT_TRUE(host::open_capture_overlay(shell));
  reply = capture_test::run_command(host::kCaptureRegionCommand, shell,
                                    capture_test::region(10, 10, 50, 50));
  ASSERT_TRUE(reply) << reply.error_text();
  ASSERT_TRUE(host::open_capture_overlay(shell));
  shell.runtime().shutdown();  // the warm-up runs on a task thread: now all of it has run
  EXPECT_EQ(shell.warm_ups(), 1);
  // The warm-up readies pages for one picture size, fake::kWarmUpPictureBytes.
  EXPECT_EQ(shell.expected_pictures(), std::vector<std::size_t>{fake::kWarmUpPictureBytes})
      << "the pages are readied for pictures of the warm-up's size";
}

// Neither failure stops the overlay: without a copy the overlay still opens and the region is
// read from the live screen.
TEST_F(OpenOverlay, AScreenThatCannotBeKeptStillOpensTheOverlay) {
  // Each failure is written to stderr with the app prefix, and the overlay opens with no copy.
  shell.fail_next("settle", "no X server");
  shell.fail_next("capture.freeze", "BadAlloc");
  ::testing::internal::CaptureStderr();
  ASSERT_TRUE(host::open_capture_overlay(shell));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "lumacrest: failed to wait for the hidden windows: no X server\n"
            "lumacrest: failed to freeze the screen: BadAlloc\n");
  EXPECT_FALSE(shell.frozen_screen());
  EXPECT_TRUE(visible("capture"));

  auto reply = capture_test::run_command(host::kCancelCaptureCommand, shell);
  ASSERT_TRUE(reply) << reply.error_text();
  shell.set_screen(std::nullopt);  // no primary screen: nothing to keep
  // With no primary screen the open still succeeds and keeps nothing.
  ASSERT_TRUE(host::open_capture_overlay(shell));
  EXPECT_FALSE(shell.frozen_screen());
  EXPECT_TRUE(visible("capture"));
}

}  // namespace
