/*
 * Checks on_global_shortcut. A press opens the capture overlay by emitting capture-overlay-open
 * and showing the capture window, and it sets BackgroundState::capturing; a release does nothing.
 * The flag keeps a second press from opening another overlay while one is up. A failed show leaves
 * the flag clear. The fixture adds hidden capture and floating windows and a visible main one
 * first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "host/background_state.hpp"
#include "host/shortcut.hpp"
#include "support/fake_shell.hpp"

namespace {

class GlobalShortcutHandler : public ::testing::Test {
 protected:
  GlobalShortcutHandler() {
    shell.managed_state().manage(std::make_shared<host::BackgroundState>());
    shell.add_window("main", true);
    shell.add_window("capture", false);
    shell.add_window("floating", false);
  }
  host::BackgroundState& state() { return shell.state<host::BackgroundState>(); }
  // Counts only the overlay events, since the log also records other calls.
  long overlays_opened() const {
    auto log = shell.log();
    return std::count(log.begin(), log.end(), std::string("emit capture-overlay-open"));
  }

  fake::FakeShell shell;
};

TEST_F(GlobalShortcutHandler, AReleaseDoesNothing) {
  host::on_global_shortcut(shell, "CTRL+SHIFT+F12", shell::ShortcutState::Released);
  EXPECT_TRUE(shell.log().empty());
  // exchange reads the flag and resets it in one step; false means the release never marked a
  // capture as running.
  EXPECT_FALSE(state().capturing.exchange(false));
}

TEST_F(GlobalShortcutHandler, APressOpensTheOverlay) {
  host::on_global_shortcut(shell, "CTRL+SHIFT+F12", shell::ShortcutState::Pressed);
  EXPECT_EQ(overlays_opened(), 1);
  EXPECT_TRUE(shell.window("capture")->visible);
  // exchange(true) returning true shows that the press had already set the flag.
  EXPECT_TRUE(state().capturing.exchange(true));
}

TEST_F(GlobalShortcutHandler, PressingAgainWhileTheOverlayIsUpOpensNoSecondOne) {
  host::on_global_shortcut(shell, "CTRL+SHIFT+F12", shell::ShortcutState::Pressed);
  host::on_global_shortcut(shell, "CTRL+SHIFT+F12", shell::ShortcutState::Released);
  // The release does not clear capturing, so the second press sees a capture still running.
  host::on_global_shortcut(shell, "CTRL+SHIFT+F12", shell::ShortcutState::Pressed);
  EXPECT_EQ(overlays_opened(), 1);
}

TEST_F(GlobalShortcutHandler, AFailureToOpenIsDropped) {
  shell.fail_always("capture.show", "no display");
  host::on_global_shortcut(shell, "CTRL+SHIFT+F12", shell::ShortcutState::Pressed);
  // Nothing to assert on a return value: the handler must just not fail, and the
  // failed opening must not leave a capture marked as running.
  EXPECT_FALSE(state().capturing.exchange(false));
}

}  // namespace
