/*
 * Exercises the capture_region and capture_fullscreen command bodies, and cancel where it meets
 * them, against the fixture's recording fake shell. Each test runs a body through run_command,
 * which runs it on the calling thread and collects its single reply. Each test then checks the
 * reply, the ordered log of window and grab steps, the events sent to the page and the capturing
 * and main_was_visible flags. Two local ScreenCapture doubles stand in for the fake's grabber
 * through ShellWithCapture. One throws from the grab; the other blocks inside it until the test
 * releases it, so a cancel can arrive while the grab is under way.
 */
#include "host/capture_commands.hpp"

#include <gtest/gtest.h>

#include <future>
#include <stdexcept>
#include <thread>

#include "capture_fixture.hpp"
#include "host/capture.hpp"

namespace {

using capture_test::CaptureTest;
using capture_test::Log;
using capture_test::region;
using capture_test::run_command;
using capture_test::ShellWithCapture;

// Compared byte for byte with the reply's error text, so every accented character has to match
// exactly.
constexpr char kTooSmall[] = "La región debe ser de al menos 10x10 píxeles";

using CaptureRegion = CaptureTest;

TEST_F(CaptureRegion, HandsThePictureOverAsAPngDataUrlBeforeReplying) {
  // Seven bytes encode to 12 base64 characters ending in two padding signs; that text, after the
  // data:image/png;base64, prefix, is the URL expected below.
  shell.set_capture_bytes({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0xFF});
  open_overlay();
  bool result_sent_before_reply = false;
  // The callback runs inside the reply, so it sees whether capture-result was already the last
  // event when the page would get its answer. The negative x goes to the grab unchanged, as the
  // first log entry shows.
  auto reply = run_command(host::kCaptureRegionCommand, shell, region(-5, 7, 640, 480), [&] {
    result_sent_before_reply =
        !shell.events().empty() && shell.events().back().first == "capture-result";
  });
  ASSERT_TRUE(reply) << reply.error_text();
  EXPECT_TRUE(reply.value().is_null());
  EXPECT_TRUE(result_sent_before_reply);
  EXPECT_EQ(shell.log().front(), "capture.area -5,7 640x480");
  const auto payload = shell.events().back().second;
  EXPECT_EQ(payload["url"], "data:image/png;base64,iVBORw0K/w==");
  // background is false because main was on screen when the overlay opened; the fixture adds main
  // as visible.
  EXPECT_EQ(payload["background"], false);
  // A successful region capture ends the overlay capture: the flag is cleared, main is shown and
  // the overlay is hidden.
  EXPECT_FALSE(capturing());
  EXPECT_TRUE(visible("main"));
  EXPECT_FALSE(visible("capture"));
}

TEST_F(CaptureRegion, RejectsASideUnderTenAndLeavesTheOverlayUp) {
  // Each row is a size and whether it is accepted: either side under 10 is refused, and 10x10 is
  // the smallest size that passes.
  const struct {
    int64_t w, h;
    bool accepted;
  } cases[] = {{9, 500, false}, {500, 9, false}, {0, 0, false}, {10, 10, true}, {10, 9, false}};
  for (const auto& c : cases) {
    // A fresh shell per row keeps one row's capture state out of the next. The log is cleared
    // after opening the overlay, so only the command's own steps are recorded.
    fake::FakeShell app;
    app.managed_state().manage(std::make_shared<host::BackgroundState>());
    app.add_window("main", true);
    app.add_window("capture", false);
    ASSERT_TRUE(host::open_capture_overlay(app));
    app.clear_log();
    auto reply = run_command(host::kCaptureRegionCommand, app, region(0, 0, c.w, c.h));
    if (c.accepted) {
      EXPECT_TRUE(reply) << c.w << "x" << c.h;
      continue;
    }
    ASSERT_FALSE(reply) << c.w << "x" << c.h;
    EXPECT_EQ(reply.error_text(), kTooSmall);
    // A refused size grabs nothing and hides nothing. The overlay stays up and capturing stays
    // true, so the user can pick again.
    EXPECT_TRUE(app.log().empty()) << "nothing captured, no window touched";
    EXPECT_TRUE(app.window("capture")->visible);
    EXPECT_TRUE(app.managed_state().get<host::BackgroundState>().capturing.load());
  }
}

TEST_F(CaptureRegion, AnArgumentErrorEndsTheCallBeforeAnyWork) {
  // Each row breaks one argument. The first row lacks x and also has a bad y, yet only x is
  // reported, so the keys are checked in the order x, y, w, h. x and y must fit an i32; w and h
  // must fit a u32, so -1 and 4294967296 are refused.
  const struct {
    shell::Json args;
    const char* error;
  } cases[] = {
      {shell::Json{{"y", "up"}, {"w", 10}, {"h", 10}},
       "invalid args `x` for command `capture_region`: command capture_region missing required "
       "key x"},
      {shell::Json{{"x", 0}, {"y", "up"}, {"w", 10}, {"h", 10}},
       "invalid args `y` for command `capture_region`: invalid type: string \"up\", expected i32"},
      {shell::Json{{"x", 0}, {"y", 0}, {"w", -1}, {"h", 10}},
       "invalid args `w` for command `capture_region`: invalid value: integer `-1`, expected u32"},
      {shell::Json{{"x", 0}, {"y", 0}, {"w", 10}, {"h", 4294967296}},
       "invalid args `h` for command `capture_region`: invalid value: integer `4294967296`, "
       "expected u32"},
      {shell::Json{{"x", 2147483648}, {"y", 0}, {"w", 10}, {"h", 10}},
       "invalid args `x` for command `capture_region`: invalid value: integer `2147483648`, "
       "expected i32"},
  };
  for (const auto& c : cases) {
    fake::FakeShell app;
    auto state = std::make_shared<host::BackgroundState>();
    app.managed_state().manage(state);
    app.add_window("main", true);
    // Both windows are visible and both flags are set by hand, without opening the overlay, so the
    // checks below show that a refused call changes none of them.
    app.add_window("capture", true);
    state->capturing.exchange(true);
    state->main_was_visible.exchange(true);
    auto reply = run_command(host::kCaptureRegionCommand, app, c.args);
    ASSERT_FALSE(reply);
    EXPECT_EQ(reply.error_text(), c.error);
    EXPECT_TRUE(app.log().empty());
    EXPECT_TRUE(state->capturing.load());
    EXPECT_TRUE(state->main_was_visible.load());
  }
}

// Worker failures reach the page with the fixed texts; the overlay capture goes on.
TEST_F(CaptureRegion, CaptureFailuresKeepTheOverlayCaptureGoing) {
  // no_screen makes the fake report no screen at the point. area_fails makes the next capture.area
  // step fail with a grabber message.
  const struct {
    const char* name;
    bool no_screen;
    bool area_fails;
    const char* error;
  } cases[] = {
      {"no screen at (0, 0)", true, false, "failed to get primary screen"},
      {"the grab fails or the area is off screen", false, true, "failed to capture area"},
  };
  for (const auto& c : cases) {
    fake::FakeShell app;
    auto state = std::make_shared<host::BackgroundState>();
    app.managed_state().manage(state);
    app.add_window("main", true);
    app.add_window("capture", false);
    ASSERT_TRUE(host::open_capture_overlay(app));
    app.clear_log();
    if (c.no_screen) app.set_screen(std::nullopt);
    if (c.area_fails) app.fail_next("capture.area", "XShmGetImage: BadMatch");

    ::testing::internal::CaptureStderr();
    auto reply = run_command(host::kCaptureRegionCommand, app, region(0, 0, 100, 100));
    const std::string logged = ::testing::internal::GetCapturedStderr();
    ASSERT_FALSE(reply) << c.name;
    EXPECT_EQ(reply.error_text(), c.error) << c.name;
    // The page gets the fixed text; the grab's own reason is kept on standard error.
    if (c.area_fails) {
      EXPECT_EQ(logged, "lumacrest: failed to capture area: XShmGetImage: BadMatch\n");
    }
    // Neither failure hides a window or clears the flag, so the overlay capture stays open for
    // another try.
    EXPECT_TRUE(app.log().empty()) << c.name;
    EXPECT_TRUE(state->capturing.load()) << c.name;
    EXPECT_TRUE(app.window("capture")->visible) << c.name;
  }
}

// Screen lookup succeeds with an 800x600 screen, so a command gets as far as the grab. Both grab
// methods then throw instead of returning an error Result; freeze and thaw do nothing.
class ExplodingCapture final : public shell::ScreenCapture {
 public:
  std::optional<shell::Screen> screen_at_point(int32_t, int32_t) override {
    return shell::Screen{0, 0, 800, 600};
  }
  shell::Result<shell::PngBytes> capture_area(const shell::Screen&, int32_t, int32_t, uint32_t,
                                              uint32_t) override {
    throw std::runtime_error("grabber exploded");
  }
  shell::Result<shell::PngBytes> capture_screen(const shell::Screen&) override {
    throw std::runtime_error("grabber exploded");
  }
  shell::Status freeze(const shell::Screen&) override { return shell::success(); }
  void thaw() override {}
};

TEST_F(CaptureRegion, ABlockingTaskThatDiesIsReportedAsTaskFailure) {
  ExplodingCapture exploding;
  ShellWithCapture app(shell, exploding);
  open_overlay();
  // Each entry pairs a command body and its arguments with the log steps that command records
  // before its grab.
  struct Call {
    capture_test::CommandBody body;
    shell::Json args;
    Log before;  // what the command does before the picture is taken
  };
  for (const auto& [body, args, before] :
       {Call{host::kCaptureRegionCommand, region(0, 0, 50, 50), {}},
        Call{
            host::kCaptureFullscreenCommand, shell::Json::object(), {"floating.hide", "settle"}}}) {
    shell.clear_log();
    auto reply = run_command(body, app, args);
    ASSERT_FALSE(reply);
    // rfind starting at position 0 can only match at the start, so this checks that the error text
    // begins with the task-failure prefix. The thrown message must still appear somewhere in it.
    EXPECT_EQ(reply.error_text().rfind("capture task failed: task ", 0), 0u) << reply.error_text();
    EXPECT_NE(reply.error_text().find("grabber exploded"), std::string::npos);
    // A thrown grab leaves the overlay capture running, just as an error Result does.
    EXPECT_TRUE(capturing());
    // Fullscreen hides the bubble and settles before grabbing. Region logs nothing, because its
    // grab goes to the exploding double and not to the recording fake.
    EXPECT_EQ(shell.log(), before);
  }
}

using CaptureFullscreen = CaptureTest;

// The bubble that asked is off the screen before it is read: the picture is the desktop.
TEST_F(CaptureFullscreen, HidesTheBubbleAndWaitsUntilItIsOffTheScreenBeforeTakingIt) {
  shell.add_window("floating", true);
  auto reply = run_command(host::kCaptureFullscreenCommand, shell);
  ASSERT_TRUE(reply) << reply.error_text();
  // floating.hide and settle come before capture.screen, so the grab reads the screen only once
  // the hidden bubble has gone. The steps after the grab are the same sequence finish_capture
  // records, with the result emitted last.
  EXPECT_EQ(shell.log(), (Log{"floating.hide", "settle", "capture.screen", "capture.hide",
                              "floating.hide", "floating.hide", "main.unminimize", "main.show",
                              "main.focus", "emit capture-result"}));
  EXPECT_EQ(shell.events().back().second["url"], "data:image/png;base64,iVBORw==");
}

TEST_F(CaptureFullscreen, FailuresGetTheFixedTexts) {
  // With no screen, the reply is the fixed text.
  shell.set_screen(std::nullopt);
  auto reply = run_command(host::kCaptureFullscreenCommand, shell);
  ASSERT_FALSE(reply);
  EXPECT_EQ(reply.error_text(), "failed to get primary screen");

  // A failing bubble hide is replied with that step's own text, not with a fixed one.
  shell.fail_next("floating.hide", "the loop is gone");
  reply = run_command(host::kCaptureFullscreenCommand, shell);
  ASSERT_FALSE(reply);
  EXPECT_EQ(reply.error_text(), "the loop is gone");

  // A screen is restored so the run reaches the grab. Its failure gives the fixed text on the
  // reply and the grabber's reason, with the program prefix, on standard error.
  shell.set_screen(shell::Screen{0, 0, 1920, 1080});
  shell.fail_next("capture.screen", "XGetImage failed");
  ::testing::internal::CaptureStderr();
  reply = run_command(host::kCaptureFullscreenCommand, shell);
  const std::string logged = ::testing::internal::GetCapturedStderr();
  ASSERT_FALSE(reply);
  EXPECT_EQ(reply.error_text(), "failed to capture screen");
  EXPECT_EQ(logged, "lumacrest: failed to capture screen: XGetImage failed\n");
  // None of the three failed runs emitted an event.
  EXPECT_TRUE(shell.events().empty());
}

// `background` of a bubble capture depends on what the last overlay capture left.
TEST_F(CaptureFullscreen, BackgroundFollowsTheLastOverlayCapture) {
  // After a completed overlay capture the flag is reset: background.
  open_overlay();
  // A finished region capture resets the remembered flag, so the bubble capture that follows
  // reports background true.
  ASSERT_TRUE(run_command(host::kCaptureRegionCommand, shell, region(0, 0, 20, 20)));
  ASSERT_TRUE(run_command(host::kCaptureFullscreenCommand, shell));
  EXPECT_EQ(shell.events().back().second["background"], true);

  // After a cancelled one that began with main on screen, cancel left the flag set.
  open_overlay();
  // Cancel leaves main_was_visible set from the overlay's opening, so the next bubble capture
  // reports background false.
  ASSERT_TRUE(run_command(host::kCancelCaptureCommand, shell));
  ASSERT_TRUE(run_command(host::kCaptureFullscreenCommand, shell));
  EXPECT_EQ(shell.events().back().second["background"], false);
}

TEST_F(CaptureFullscreen, EndsAnOverlayCaptureThatIsUp) {
  open_overlay();
  // The fullscreen command also ends a running overlay capture, which lets open_capture_overlay
  // show the overlay again afterwards.
  ASSERT_TRUE(run_command(host::kCaptureFullscreenCommand, shell));
  EXPECT_FALSE(capturing());
  EXPECT_FALSE(visible("capture"));
  ASSERT_TRUE(host::open_capture_overlay(shell));
  EXPECT_TRUE(visible("capture")) << "a new overlay capture can start";
}

// A capture that blocks inside the grab until the test lets it go.
class GatedCapture final : public shell::ScreenCapture {
 public:
  std::optional<shell::Screen> screen_at_point(int32_t, int32_t) override {
    return shell::Screen{0, 0, 800, 600};
  }
  // Signals entered, then waits on release, so the test knows the grab is running and can hold it
  // there while it cancels. It then returns three bytes.
  shell::Result<shell::PngBytes> capture_area(const shell::Screen&, int32_t, int32_t, uint32_t,
                                              uint32_t) override {
    entered.set_value();
    release.get_future().wait();
    return shell::PngBytes{1, 2, 3};
  }
  shell::Result<shell::PngBytes> capture_screen(const shell::Screen&) override {
    return shell::PngBytes{};
  }
  shell::Status freeze(const shell::Screen&) override { return shell::success(); }
  void thaw() override {}
  // Each promise can be set once and its future read once, so one double serves a single grab.
  std::promise<void> entered;
  std::promise<void> release;
};

TEST_F(CaptureRegion, ACancelDuringTheGrabDoesNotStopIt) {
  GatedCapture gated;
  ShellWithCapture app(shell, gated);
  open_overlay();
  std::promise<capture_test::Reply> region_reply;
  // The region command runs on its own thread because its grab blocks. The reply comes back
  // through a promise.
  std::thread task([&] {
    region_reply.set_value(run_command(host::kCaptureRegionCommand, app, region(0, 0, 30, 30)));
  });
  // The cancel is sent only once the grab has begun.
  gated.entered.get_future().wait();
  EXPECT_TRUE(run_command(host::kCancelCaptureCommand, app));
  gated.release.set_value();
  task.join();

  auto reply = region_reply.get_future().get();
  ASSERT_TRUE(reply) << reply.error_text();
  // The cancel's event comes before the result: cancelling did not stop the grab, and its picture
  // still reached the page.
  EXPECT_EQ(event_names(), (std::vector<std::string>{"capture-overlay-open", "capture-cancelled",
                                                     "capture-result"}));
  // The URL is the base64 of the three bytes the gated grab returned.
  EXPECT_EQ(shell.events().back().second["url"], "data:image/png;base64,AQID");
}

}  // namespace
