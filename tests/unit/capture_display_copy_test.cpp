// The display copy a capture hands to the main page ahead of its picture.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "capture_fixture.hpp"
#include "host/capture_events.hpp"

namespace {

using capture_test::CaptureTest;
using capture_test::region;
using capture_test::run_command;

using DisplayCopyOfCapture = CaptureTest;

// A 2x1 RGBA copy, eight bytes at four per pixel, of a picture 640 wide and 320 high.
shell::DisplayCopy two_by_one_copy() {
  return {2, 1, {10, 20, 30, 255, 40, 50, 60, 255}, 640, 320};
}

// Returns the payload of the first event with that name, or null. The pointer refers to one static
// JSON that the next call overwrites, so callers copy the payload out at once.
const nlohmann::json* event_payload(const fake::FakeShell& shell, const std::string& name) {
  static nlohmann::json found;
  for (const auto& [event, payload] : shell.events()) {
    if (event == name) {
      found = payload;
      return &found;
    }
  }
  return nullptr;
}

TEST_F(DisplayCopyOfCapture, GoesAheadOfThePictureItBelongsToWithItsPixels) {
  // Each command runs on a fresh shell. The region arguments are passed to both but only matter to
  // the region command.
  for (const auto* command : {&host::kCaptureRegionCommand, &host::kCaptureFullscreenCommand}) {
    fake::FakeShell app;
    app.managed_state().manage(std::make_shared<host::BackgroundState>());
    app.add_window("main", true);
    app.add_window("capture", false);
    app.add_window("floating", false);
    app.set_display_copy(two_by_one_copy());
    auto reply = run_command(*command, app, region(0, 0, 640, 320));
    ASSERT_TRUE(reply) << reply.error_text();

    std::vector<std::string> names;
    for (const auto& event : app.events()) names.push_back(event.first);
    EXPECT_EQ(names, (std::vector<std::string>{"capture-display-copy", "capture-result"}));
    // Sized for the main window, 800 x 600 here.
    EXPECT_EQ(app.copy_limits(), (std::vector<uint32_t>{800}));
    const nlohmann::json copy = *event_payload(app, "capture-display-copy");
    EXPECT_EQ(copy["width"], 2);
    EXPECT_EQ(copy["height"], 1);
    EXPECT_EQ(copy["pictureWidth"], 640);
    EXPECT_EQ(copy["pictureHeight"], 320);
    EXPECT_FALSE(copy.contains("pixels")) << "the pixels go as bytes, not as JSON";
    // The pixels are sent as a separate byte payload, one for the single event that carries them.
    ASSERT_EQ(app.event_bytes().size(), 1u);
    EXPECT_EQ(app.event_bytes()[0], two_by_one_copy().rgba);
    const std::string url = (*event_payload(app, "capture-result"))["url"];
    // urlLength must equal the length of the result's data URL, which the page uses to match the
    // copy to its picture.
    EXPECT_EQ(copy["urlLength"], url.size());
  }
}

// The page knows the picture the copy belongs to by the data URL's length and its last
// characters: they must be exactly how the URL's text ends, whatever the byte count.
TEST_F(DisplayCopyOfCapture, NamesTheEndOfItsPicturesDataUrl) {
  // Sizes 0 to 40 cover every remainder of the byte count divided by 3, so each base64 padding
  // case is checked, along with URLs both shorter and longer than 32 characters of payload.
  for (std::size_t size = 0; size <= 40; ++size) {
    fake::FakeShell app;
    app.managed_state().manage(std::make_shared<host::BackgroundState>());
    app.add_window("main", true);
    app.add_window("capture", false);
    app.set_display_copy(two_by_one_copy());
    shell::PngBytes png(size);
    // The bytes follow a varying pattern so the URL's end differs from one size to the next.
    for (std::size_t i = 0; i < size; ++i) png[i] = static_cast<uint8_t>(i * 37 + 11);
    app.set_capture_bytes(png);
    ASSERT_TRUE(run_command(host::kCaptureRegionCommand, app, region(0, 0, 640, 320)));
    const std::string url = (*event_payload(app, "capture-result"))["url"];
    const std::string end = (*event_payload(app, "capture-display-copy"))["urlEnd"];
    EXPECT_EQ(url.size(), (*event_payload(app, "capture-display-copy"))["urlLength"]) << size;
    ASSERT_LE(end.size(), url.size()) << size;
    EXPECT_EQ(url.substr(url.size() - end.size()), end) << size;
    // Enough of the end to cover the PNG's last chunks (their checksums cover the picture).
    EXPECT_GE(end.size(), std::min<std::size_t>(32, url.size() - url.find(',') - 1)) << size;
  }
}

TEST_F(DisplayCopyOfCapture, NoCopyIsMadeOrSentWithoutAMainWindow) {
  shell.close_window("main");
  shell.set_display_copy(two_by_one_copy());
  open_overlay();
  ASSERT_TRUE(run_command(host::kCaptureRegionCommand, shell, region(0, 0, 640, 320)));
  // With no main window, the copy is still requested, with a limit of 0, and neither an event nor
  // any bytes are sent.
  EXPECT_EQ(shell.copy_limits(), (std::vector<uint32_t>{0}));
  EXPECT_EQ(event_payload(shell, "capture-display-copy"), nullptr);
  EXPECT_TRUE(shell.event_bytes().empty());
}

TEST_F(DisplayCopyOfCapture, AFailedCaptureSendsNoCopy) {
  shell.set_display_copy(two_by_one_copy());
  open_overlay();
  // The grab fails before there is a picture, so no copy event may follow.
  shell.fail_next("capture.area", "XShmGetImage: BadMatch");
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(run_command(host::kCaptureRegionCommand, shell, region(0, 0, 640, 320)));
  (void)::testing::internal::GetCapturedStderr();
  EXPECT_EQ(event_payload(shell, "capture-display-copy"), nullptr);
}

}  // namespace
