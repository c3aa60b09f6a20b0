#pragma once

// Shared set-up of the capture tests: the recording fake shell with the application
// state registered and the three windows in place, and a way to run a command body and
// collect its one reply.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/background_state.hpp"
#include "host/capture.hpp"
#include "host/capture_commands.hpp"
#include "support/fake_shell.hpp"
#include "support/replies.hpp"

namespace capture_test {

using Log = std::vector<std::string>;

// Pictures handed over in these tests: three zero bytes ("AAAA" in base64) and none.
inline const shell::DataUrl kThreeZeroBytes = shell::make_data_url("image/png", {0, 0, 0});
inline const shell::DataUrl kNoBytes = shell::make_data_url("image/png", {});
using Reply = shell::Result<shell::Json>;
using CommandBody = const shell::TaskCommand&;

// Runs the command's body on the calling thread; `on_reply` runs inside the reply, before it is
// stored (to look at the shell at the moment the page would get its answer).
inline Reply run_command(CommandBody body, shell::AppHandle& app,
                         shell::Json args = shell::Json::object(),
                         std::function<void()> on_reply = {}) {
  std::optional<Reply> reply;
  int replies = 0;
  shell::CommandRequest request;
  request.args = std::move(args);
  request.app = &app;
  request.reply = shell::ReplyChannel([&](shell::Result<shell::ReplyValue> result) {
    ++replies;
    if (on_reply) on_reply();
    reply.emplace(fake::unordered(std::move(result)));
  });
  shell::answer_task_command(request, body);
  EXPECT_EQ(replies, 1) << "a command must reply exactly once";
  return reply ? *reply : Reply(shell::make_error("<no reply>"));
}

inline shell::Json region(int64_t x, int64_t y, int64_t w, int64_t h) {
  return shell::Json{{"x", x}, {"y", y}, {"w", w}, {"h", h}};
}

// Forwards everything to a fake shell but answers screen_capture() with its own capture
// (one that throws, blocks or counts).
class ShellWithCapture final : public shell::AppHandle {
 public:
  ShellWithCapture(fake::FakeShell& inner, shell::ScreenCapture& capture)
      : inner_(inner), capture_(capture) {}
  std::shared_ptr<shell::Window> get_window(std::string_view label) override {
    return inner_.get_window(label);
  }
  shell::Result<std::shared_ptr<shell::Window>> build_window(
      const shell::WindowAttributes& attributes) override {
    return inner_.build_window(attributes);
  }
  shell::Status emit_event(std::string_view event, const nlohmann::json& payload) override {
    if (on_emit) on_emit(event);
    return inner_.emit_event(event, payload);
  }
  shell::Status settle_hidden_windows() override { return inner_.settle_hidden_windows(); }
  void request_exit(int code) override { inner_.request_exit(code); }
  shell::Status build_tray(const shell::TraySpec& spec, shell::TrayMenuHandler on_menu,
                           shell::TrayIconHandler on_icon) override {
    return inner_.build_tray(spec, std::move(on_menu), std::move(on_icon));
  }
  shell::ManagedState& managed_state() override { return inner_.managed_state(); }
  shell::Runtime& runtime() override { return inner_.runtime(); }
  shell::HotkeyService& hotkeys() override { return inner_.hotkeys(); }
  shell::ScreenCapture& screen_capture() override { return capture_; }

  // Called (on the emitting thread) before every event is handed on.
  std::function<void(std::string_view)> on_emit;

 private:
  fake::FakeShell& inner_;
  shell::ScreenCapture& capture_;
};

class CaptureTest : public ::testing::Test {
 protected:
  CaptureTest() {
    auto owned = std::make_shared<host::BackgroundState>();
    state_ = owned.get();
    shell.managed_state().manage(std::move(owned));
    shell.add_window("main", true);
    shell.add_window("capture", false);
    shell.add_window("floating", false);
  }

  host::BackgroundState& flags() { return *state_; }
  bool capturing() { return flags().capturing.load(); }
  bool main_was_visible() { return flags().main_was_visible.load(); }

  bool visible(const std::string& label) const {
    auto window = shell.window(label);
    return window && window->visible;
  }
  std::vector<std::string> event_names() const {
    std::vector<std::string> names;
    for (const auto& event : shell.events()) names.push_back(event.first);
    return names;
  }

  // An overlay capture opened from the current window state, with the log cleared.
  void open_overlay() {
    ASSERT_TRUE(host::open_capture_overlay(shell));
    shell.clear_log();
  }

  fake::FakeShell shell;

 private:
  host::BackgroundState* state_ = nullptr;
};

}  // namespace capture_test
