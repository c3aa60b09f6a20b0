/*
 * Checks setup_tray and its handlers on a FakeShell. The tray is built with id main-tray, a
 * tooltip and three enabled menu items, and a build failure is returned unchanged. The ids open,
 * capture and quit must match exactly. They show the main window, open the capture overlay unless
 * one is running, and ask the page to quit; any other id does nothing. On the icon itself, only a
 * left-button release restores the main window. Each fixture registers BackgroundState and a
 * hidden capture window first.
 */
#include "host/tray.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/background_state.hpp"
#include "host/quit.hpp"
#include "support/fake_shell.hpp"

namespace {

using Kind = shell::TrayIconEvent::Kind;
using shell::ButtonState;
using shell::MouseButton;

class Tray : public ::testing::Test {
 protected:
  Tray() {
    shell.managed_state().manage(std::make_shared<host::BackgroundState>());
    shell.add_window("capture", false);
  }
  // The application in the background: main hidden, the bubble on screen.
  void in_background() {
    shell.add_window("main", false);
    shell.add_window("floating", true);
  }
  // Builds the tray and clears its log entry, so tests see only the calls their clicks cause.
  void set_up_tray() {
    ASSERT_TRUE(host::setup_tray(shell).ok());
    shell.clear_log();
  }
  // Restored means main is visible, focused and not minimized while the floating bubble is hidden.
  // A missing window counts as not restored.
  bool main_restored() const {
    auto main = shell.window("main");
    auto floating = shell.window("floating");
    return main && main->visible && main->focused && !main->minimized && floating &&
           !floating->visible;
  }

  fake::FakeShell shell;
};

TEST_F(Tray, IsBuiltWithItsIdTooltipAndMenu) {
  ASSERT_TRUE(host::setup_tray(shell).ok());
  auto tray = shell.tray();
  ASSERT_TRUE(tray.has_value());
  EXPECT_EQ(tray->id, "main-tray");
  EXPECT_EQ(tray->tooltip, "LumaCrest");
  // A left click must not open the menu, since a left-button release on the icon shows the main
  // window instead.
  EXPECT_FALSE(tray->menu_on_left_click);
  ASSERT_EQ(tray->menu.size(), 3u);
  const std::pair<const char*, const char*> expected[] = {
      {"open", "Abrir LumaCrest"}, {"capture", "Tomar captura"}, {"quit", "Salir"}};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(tray->menu[i].id, expected[i].first);
    EXPECT_EQ(tray->menu[i].text, expected[i].second);
    EXPECT_TRUE(tray->menu[i].enabled);
  }
  EXPECT_EQ(shell.log(), std::vector<std::string>{"tray main-tray"});
}

TEST_F(Tray, ABuildFailureIsReturnedUnchanged) {
  shell.fail_next("tray", "failed to create the tray icon");
  auto built = host::setup_tray(shell);
  ASSERT_FALSE(built.ok());
  EXPECT_EQ(built.error_text(), "failed to create the tray icon");
}

TEST_F(Tray, OpenRestoresTheMainWindow) {
  in_background();
  set_up_tray();
  shell.click_tray_menu("open");
  EXPECT_TRUE(main_restored());
  EXPECT_TRUE(shell.exit_codes().empty());
}

TEST_F(Tray, CaptureOpensTheOverlay) {
  in_background();
  set_up_tray();
  shell.click_tray_menu("capture");
  EXPECT_TRUE(shell.window("capture")->visible);
  // exchange(true) returning true shows that the menu action had already set capturing.
  EXPECT_TRUE(shell.state<host::BackgroundState>().capturing.exchange(true));
}

TEST_F(Tray, CaptureWhileACaptureRunsDoesNothing) {
  in_background();
  set_up_tray();
  // A capture is marked as running before the click, so the handler must emit nothing and leave
  // the capture window hidden.
  shell.state<host::BackgroundState>().capturing.exchange(true);
  shell.click_tray_menu("capture");
  EXPECT_TRUE(shell.log().empty());
  EXPECT_FALSE(shell.window("capture")->visible);
}

TEST_F(Tray, QuitAsksTheMainPageFirstAndTouchesNoWindow) {
  in_background();
  set_up_tray();
  shell.click_tray_menu("quit");
  // The page answers with quit_app once its writes are kept (quit_test.cpp).
  EXPECT_EQ(shell.log(), std::vector<std::string>{"emit quit-requested"});
  // Quit only emits the request; no window changes and no exit happens before the page answers.
  EXPECT_TRUE(shell.exit_codes().empty());
  host::quit_now(shell);  // the page's answer ends the wait
}

TEST_F(Tray, OtherMenuIdsDoNothing) {
  in_background();
  set_up_tray();
  // Ids that differ only in case or by a trailing space, an empty id and the tray's own id are all
  // ignored.
  for (const char* id : {"Open", "QUIT", "quit ", "", "capture-now", "main-tray"}) {
    shell.click_tray_menu(id);
  }
  EXPECT_TRUE(shell.log().empty());
  EXPECT_TRUE(shell.exit_codes().empty());
}

TEST_F(Tray, AMenuActionFailureIsDropped) {
  in_background();
  set_up_tray();
  // Unlike fail_next, fail_always makes every floating.hide fail, so no retry could succeed.
  shell.fail_always("floating.hide", "gone");
  shell.click_tray_menu("open");
  // show_main_window stops at the failed hide; the tray neither retries nor goes on.
  EXPECT_FALSE(shell.window("main")->visible);
  EXPECT_TRUE(shell.exit_codes().empty());
}

TEST_F(Tray, OnlyALeftButtonReleaseShowsTheMainWindow) {
  struct Case {
    Kind kind;
    MouseButton button;
    ButtonState state;
    bool shows;
  };
  const Case cases[] = {
      {Kind::Click, MouseButton::Left, ButtonState::Released, true},
      {Kind::Click, MouseButton::Left, ButtonState::Pressed, false},
      {Kind::Click, MouseButton::Right, ButtonState::Released, false},
      {Kind::Click, MouseButton::Right, ButtonState::Pressed, false},
      {Kind::Click, MouseButton::Middle, ButtonState::Released, false},
      {Kind::DoubleClick, MouseButton::Left, ButtonState::Released, false},
      {Kind::Enter, MouseButton::Left, ButtonState::Released, false},
      {Kind::Move, MouseButton::Left, ButtonState::Released, false},
      {Kind::Leave, MouseButton::Left, ButtonState::Released, false},
  };
  // The tray is set up once. Each case re-adds a minimized, hidden main window and a visible
  // bubble and clears the log, so every case starts alike.
  set_up_tray();
  for (const auto& c : cases) {
    shell.add_window("main", false, true);
    shell.add_window("floating", true);
    shell.clear_log();
    shell::TrayIconEvent event;
    event.kind = c.kind;
    event.button = c.button;
    event.state = c.state;
    // The event names the tray built above, so only kind, button and state vary between cases.
    event.tray_id = "main-tray";
    shell.send_tray_icon_event(event);
    EXPECT_EQ(main_restored(), c.shows)
        << "kind " << static_cast<int>(c.kind) << " button " << static_cast<int>(c.button)
        << " state " << static_cast<int>(c.state);
    if (!c.shows) {
      // Events that do not show the main window must make no call at all.
      EXPECT_TRUE(shell.log().empty());
    }
  }
}

}  // namespace
