/*
 * Checks the quit flow. request_quit emits quit-requested to a main window and then waits for the
 * page to call quit_now. The shell exits with code 0 on that answer, or once the given wait runs
 * out. With no main window, or when the emit fails, it exits at once. Each fixture registers a
 * BackgroundState on the FakeShell before any call. exit_requested polls the fake's recorded exit
 * codes because the timed exit arrives after request_quit has returned.
 */
#include "host/quit.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "host/background_state.hpp"
#include "support/fake_shell.hpp"

namespace {

using namespace std::chrono_literals;
using Log = std::vector<std::string>;

class Quit : public ::testing::Test {
 protected:
  Quit() { shell.managed_state().manage(std::make_shared<host::BackgroundState>()); }

  // Waits (bounded) until the process was told to end.
  bool exit_requested(std::chrono::milliseconds within = 5s) {
    // The deadline is fixed once, so the 5 ms polls stop after `within` in total and return false
    // instead of hanging the test.
    const auto until = std::chrono::steady_clock::now() + within;
    while (shell.exit_codes().empty()) {
      if (std::chrono::steady_clock::now() > until) return false;
      std::this_thread::sleep_for(5ms);
    }
    return true;
  }

  fake::FakeShell shell;
};

TEST_F(Quit, AsksTheMainPageAndEndsOnceItQuits) {
  shell.add_window("main", false);
  host::request_quit(shell, 10s);
  EXPECT_EQ(shell.log(), (Log{"emit quit-requested"}));
  std::this_thread::sleep_for(50ms);
  // After 50 ms with a silent page and a 10 s wait there is no exit yet, so the later exit can
  // only come from quit_now.
  EXPECT_TRUE(shell.exit_codes().empty()) << "the page has not quit yet";
  host::request_quit(shell, 10s);  // a second "Salir" while the page writes
  host::quit_now(shell);
  EXPECT_EQ(shell.exit_codes(), std::vector<int>{0});
  // Both requests share one wait: a single emit and a single exit show that the second request
  // neither emitted again nor added an exit.
  EXPECT_EQ(shell.log(), (Log{"emit quit-requested", "exit 0"}));
}

TEST_F(Quit, EndsAfterTheWaitWhenThePageDoesNotAnswer) {
  shell.add_window("main", true);
  const auto asked = std::chrono::steady_clock::now();
  host::request_quit(shell, 100ms);
  ASSERT_TRUE(exit_requested());
  // The timed exit must not fire early: at least the 100 ms wait has passed since the request.
  EXPECT_GE(std::chrono::steady_clock::now() - asked, 100ms);
  EXPECT_EQ(shell.exit_codes(), std::vector<int>{0});
}

TEST_F(Quit, EndsAtOnceWithoutAMainWindowOrWhenTheEventCannotBeSent) {
  // No window was added here, so there is no main window and the exit is expected before
  // request_quit returns.
  host::request_quit(shell, 10s);
  EXPECT_EQ(shell.exit_codes(), std::vector<int>{0});

  // A separate shell keeps the first shell's exit code from masking this one's.
  fake::FakeShell other;
  other.managed_state().manage(std::make_shared<host::BackgroundState>());
  other.add_window("main", true);
  other.fail_next("emit quit-requested", "the page is gone");
  host::request_quit(other, 10s);
  EXPECT_EQ(other.exit_codes(), std::vector<int>{0});
}

TEST_F(Quit, ThePageQuitEndsTheWaitSoTheExitIsRequestedOnce) {
  shell.add_window("main", true);
  host::request_quit(shell, 100ms);
  host::quit_now(shell);
  // 300 ms covers the 100 ms timer three times over; a single 0 shows that the page's quit
  // cancelled the timed exit instead of adding a second one.
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(shell.exit_codes(), std::vector<int>{0});
}

}  // namespace
