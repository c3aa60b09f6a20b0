/*
 * Tests of host::app_invoke_handler, which takes a named request from the page and either declines
 * it or answers it through the request's reply object. Each test uses a FakeShell that has a
 * managed BackgroundState and main, capture and floating windows, and call() dispatches a request
 * and then blocks on its PendingReply. The tests cover the exact-name match, argument errors that
 * name the key and the command, the order in which required keys are read, each command's effect
 * on windows, hotkeys and exit codes, failure text passed through unchanged, task bodies that
 * throw, and hung Word runs that must not starve other commands.
 */
#include "host/dispatcher.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "export_test_env.hpp"
#include "host/background_state.hpp"
#include "support/fake_shell.hpp"
#include "support/replies.hpp"

namespace {

using shell::Json;

class DispatcherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Commands find the BackgroundState through the shell's managed state, so every test registers
    // one.
    app.managed_state().manage(std::make_shared<host::BackgroundState>());
    // Only main starts visible; capture and floating exist but are hidden.
    app.add_window("main", true);
    app.add_window("capture", false);
    app.add_window("floating", false);
  }

  // Dispatches and waits for the reply; "declined" when the dispatcher refused the name.
  shell::Result<Json> call(const std::string& name, Json args = Json::object()) {
    fake::PendingReply reply;
    // A declined request never gets a reply, so waiting on it would block; the "declined" error is
    // returned instead.
    if (!host::app_invoke_handler(fake::make_request(app, name, std::move(args), reply))) {
      return shell::make_error("declined");
    }
    // get() waits until the command answers, including commands that finish on a task thread.
    return reply.get();
  }

  // gtest builds a new fixture for each TEST_F, so each test starts with a fresh fake shell.
  fake::FakeShell app;
};

// Each near miss differs from a real name by case, a trailing space or newline, a dropped letter,
// a dash, a suffix or a dotted form, and none may match.
TEST_F(DispatcherTest, DeclinesEveryNameButTheElevenExactOnes) {
  const char* near_misses[] = {"Show_app",      "show_app ",       "showapp", "SHOW_APP",
                               "start-capture", "capture_regio",   "",        "quit_app2",
                               "window.show",   "list_word_docs\n"};
  for (const char* name : near_misses) {
    fake::PendingReply reply;
    EXPECT_FALSE(host::app_invoke_handler(fake::make_request(app, name, Json::object(), reply)))
        << '"' << name << '"';
    EXPECT_FALSE(reply.arrived()) << "a declined call is answered by the framework";
  }
}

// Each case breaks one argument. The breaks are a negative width, a fractional x, a missing h, a y
// one past the signed 32-bit range, a width one past the unsigned 32-bit range, a missing or
// non-boolean enabled, a numeric shortcut, a null fileName and a negative pageNumber.
TEST_F(DispatcherTest, ArgumentErrorsNameTheKeyAndTheCommand) {
  struct Case {
    std::string command;
    Json args;
    std::string key;
  };
  const Case cases[] = {
      {"capture_region", {{"x", 0}, {"y", 0}, {"w", -5}, {"h", 20}}, "w"},
      {"capture_region", {{"x", 2.5}, {"y", 0}, {"w", 20}, {"h", 20}}, "x"},
      {"capture_region", {{"x", 0}, {"y", 0}, {"w", 20}}, "h"},
      {"capture_region", {{"x", 0}, {"y", 2147483648LL}, {"w", 20}, {"h", 20}}, "y"},
      {"capture_region", {{"x", 0}, {"y", 0}, {"w", 4294967296LL}, {"h", 20}}, "w"},
      {"set_background_mode", {{"shortcut", "Ctrl + A"}}, "enabled"},
      {"set_background_mode", {{"enabled", "yes"}}, "enabled"},
      {"set_background_mode", {{"enabled", true}, {"shortcut", 12}}, "shortcut"},
      {"save_image_file",
       {{"folderPath", "/tmp"}, {"fileName", nullptr}, {"dataUrl", ""}},
       "fileName"},
      {"insert_into_word",
       {{"filePath", "a.docx"}, {"pageNumber", -1}, {"dataUrl", ""}},
       "pageNumber"},
  };
  for (const auto& c : cases) {
    auto reply = call(c.command, c.args);
    ASSERT_FALSE(reply) << c.command << " " << c.args.dump();
    // The message wraps the key in backticks.
    EXPECT_NE(reply.error_text().find("`" + c.key + "`"), std::string::npos) << reply.error_text();
    EXPECT_NE(reply.error_text().find(c.command), std::string::npos) << reply.error_text();
  }
  // No capture was attempted for any of the rejected regions.
  for (const auto& entry : app.log()) EXPECT_EQ(entry.rfind("capture.", 0), std::string::npos);
}

// The reported key is the first missing one in x, y, w, h order, whatever order the object lists
// its keys in. So with h, w and y present, x is reported.
TEST_F(DispatcherTest, MissingKeysAreReportedInTheOrderTheyAreRead) {
  struct Case {
    Json args;
    std::string key;
  };
  const Case cases[] = {
      {Json::object(), "x"},
      {{{"x", 1}}, "y"},
      {{{"h", 20}, {"w", 20}, {"y", 1}}, "x"},
      {{{"x", 1}, {"y", 1}, {"h", 20}}, "w"},
  };
  for (const auto& c : cases) {
    auto reply = call("capture_region", c.args);
    ASSERT_FALSE(reply) << c.args.dump();
    // The full message is the key and the command in backticks, followed by the reader's own
    // missing-key text.
    EXPECT_EQ(reply.error_text(), "invalid args `" + c.key +
                                      "` for command `capture_region`: command capture_region "
                                      "missing required key " +
                                      c.key);
  }
}

// Switching off needs no shortcut; the call answers null and leaves no hotkey registered.
TEST_F(DispatcherTest, SetBackgroundModeWithoutShortcutSwitchesItOff) {
  auto reply = call("set_background_mode", {{"enabled", false}});
  ASSERT_TRUE(reply) << reply.error_text();
  EXPECT_TRUE(reply.value().is_null());
  EXPECT_TRUE(app.registered_hotkeys().empty());
}

// A negative origin may still fail on the platform, so only an argument error counts against it.
TEST_F(DispatcherTest, NegativeRegionPositionIsAccepted) {
  auto reply = call("capture_region", {{"x", -100}, {"y", -100}, {"w", 300}, {"h", 300}});
  if (!reply) {
    EXPECT_EQ(reply.error_text().find("invalid args"), std::string::npos) << reply.error_text();
  }
}

// The exit is recorded with code 0, and the command still answers null instead of leaving the
// caller waiting.
TEST_F(DispatcherTest, QuitRequestsExitZeroAndStillReplies) {
  auto reply = call("quit_app");
  ASSERT_TRUE(reply);
  EXPECT_TRUE(reply.value().is_null());
  EXPECT_EQ(app.exit_codes(), std::vector<int>{0});
}

// hide_to_background hides main and shows the bubble, and show_app reverses both.
TEST_F(DispatcherTest, ShowAppAndHideToBackgroundMoveBetweenMainAndBubble) {
  ASSERT_TRUE(call("hide_to_background"));
  EXPECT_FALSE(app.window("main")->visible);
  EXPECT_TRUE(app.window("floating")->visible);
  ASSERT_TRUE(call("show_app"));
  EXPECT_TRUE(app.window("main")->visible);
  EXPECT_FALSE(app.window("floating")->visible);
}

// The text injected into the failing main.hide step reaches the caller with no prefix added.
TEST_F(DispatcherTest, ImmediateFailureTextIsRepliedUnchanged) {
  app.fail_next("main.hide", "la ventana no responde");
  auto reply = call("hide_to_background");
  ASSERT_FALSE(reply);
  EXPECT_EQ(reply.error_text(), "la ventana no responde");
}

TEST_F(DispatcherTest, ListWordDocsIgnoresItsArguments) {
  // The extra key `anything` is there to check that it is not rejected.
  auto reply = call("list_word_docs", {{"anything", 1}});
  // Whatever the platform answers, it is never an argument error.
  if (!reply) {
    EXPECT_EQ(reply.error_text().find("invalid args"), std::string::npos);
  }
}

// The fake throws on every capture.hide. Each reply must start with the task prefix and carry the
// thrown message in quotes.
TEST_F(DispatcherTest, ATaskWhoseBodyThrowsStillAnswersWithItsFailureText) {
  // Each of these hides the overlay on its task thread after its picture (or at once).
  app.throw_always("capture.hide", "window system gone");
  const std::pair<std::string, Json> calls[] = {
      {"capture_region", {{"x", 0}, {"y", 0}, {"w", 20}, {"h", 20}}},
      {"capture_fullscreen", Json::object()},
      {"cancel_capture", Json::object()},
  };
  for (const auto& [name, args] : calls) {
    auto reply = call(name, args);
    ASSERT_FALSE(reply) << name;
    // rfind at position 0 checks that the text starts with the prefix.
    EXPECT_EQ(reply.error_text().rfind("capture task failed: task ", 0), 0u) << reply.error_text();
    EXPECT_NE(reply.error_text().find("panicked with message \"window system gone\""),
              std::string::npos)
        << reply.error_text();
  }
}

// A Word that never answers must not take the other commands down with it: every run
// of the stand-in below hangs until the test lets it go, many more of them than the
// runtime has task threads.
TEST_F(DispatcherTest, HungWordRunsLeaveCapturesAndSavesAnswering) {
  export_test::TempDir dir;
  const auto hold = dir.path() / "word-hangs";
  export_test::write_file(hold, "");
  const auto bin = dir.path() / "bin";
  export_test::fs::create_directories(bin);
  export_test::write_executable(bin / "powershell", "#!/bin/sh\nwhile [ -e '" + hold.string() +
                                                        "' ]; do sleep 0.2; done\necho '[]'\n");
  export_test::ScopedEnv path("PATH", bin.string() + ":/usr/bin:/bin");
  export_test::ScopedEnv tmp("TMPDIR", dir.str());

  // The 80 runs alternate by index between list_word_docs and insert_into_word.
  constexpr int kHung = 80;
  std::vector<fake::PendingReply> word(kHung);
  for (int i = 0; i < kHung; ++i) {
    const bool list = i % 2 == 0;
    Json args = list ? Json::object()
                     : Json{{"filePath", "C:\\a.docx"},
                            {"pageNumber", 1},
                            {"dataUrl", "data:image/png;base64,QUJD"}};
    // Each run is accepted at once, but none answers while the marker exists.
    ASSERT_TRUE(host::app_invoke_handler(fake::make_request(
        app, list ? "list_word_docs" : "insert_into_word", std::move(args), word[i])));
  }

  // Dispatches one command and waits up to 20 seconds, then returns its reply, or an error if none
  // came.
  const auto answered = [this](const std::string& name, Json args) {
    fake::PendingReply reply;
    EXPECT_TRUE(host::app_invoke_handler(fake::make_request(app, name, std::move(args), reply)));
    EXPECT_TRUE(reply.arrived(std::chrono::seconds(20))) << name << " got no answer";
    return reply.arrived() ? reply.get() : shell::make_error("<none>");
  };
  const auto saved = answered("save_image_file", {{"folderPath", dir.str()},
                                                  {"fileName", "a.png"},
                                                  {"dataUrl", "data:image/png;base64,QUJD"}});
  EXPECT_TRUE(saved.ok()) << saved.error_text();
  const auto captured = answered("capture_region", {{"x", 0}, {"y", 0}, {"w", 50}, {"h", 50}});
  EXPECT_TRUE(captured.ok()) << captured.error_text();
  // The last Word run is still pending, which proves the save and the capture were answered while
  // every run hung.
  EXPECT_FALSE(word.back().arrived()) << "the Word runs were still hanging meanwhile";

  export_test::fs::remove(hold);
  for (int i = 0; i < kHung; ++i) EXPECT_TRUE(word[i].arrived(std::chrono::seconds(60))) << i;
}

}  // namespace
