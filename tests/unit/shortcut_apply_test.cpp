/*
 * Checks apply_background_shortcut on a FakeShell whose log records each hotkey register and
 * unregister call. The stored combination is unregistered, the text is normalised, and the new
 * combination is registered. BackgroundState::current_shortcut keeps the text exactly as sent,
 * under its mutex. Null switches the shortcut off, and a rejected text leaves nothing registered
 * or stored. A refused registration brings the previous combination back and keeps its text.
 * Unregister failures are ignored, and concurrent calls must leave the registered set matching the
 * stored text.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "host/background_state.hpp"
#include "host/shortcut.hpp"
#include "support/fake_shell.hpp"

namespace {

using Log = std::vector<std::string>;
using Set = std::set<std::string>;

// The prefix expected before the hotkey service's own refusal text in a failed registration's
// error.
constexpr char kRegisterPrefix[] = "No se pudo registrar el atajo: ";

class ApplyShortcut : public ::testing::Test {
 protected:
  ApplyShortcut() { shell.managed_state().manage(std::make_shared<host::BackgroundState>()); }

  host::BackgroundState& state() { return shell.state<host::BackgroundState>(); }
  // Reads text while holding current_shortcut.mutex, so a read taken during the concurrent test
  // sees a whole value.
  std::optional<std::string> stored() {
    std::lock_guard lock(state().current_shortcut.mutex);
    return state().current_shortcut.text;
  }
  shell::Status apply(std::optional<std::string> text) {
    return host::apply_background_shortcut(shell, std::move(text));
  }
  // Starts from one working combination, with an empty log.
  void start_with(const std::string& text) {
    ASSERT_TRUE(apply(text).ok());
    // Clearing the log after the first successful apply lets each test assert only on the calls
    // its own apply makes.
    shell.clear_log();
  }

  fake::FakeShell shell;
};

TEST_F(ApplyShortcut, RegistersTheNormalisedFormAndStoresTheTextAsSent) {
  // Three spellings all register CTRL+SHIFT+F12, while the stored text differs on each pass, so
  // the store keeps the raw text and not the normalised one. Each later pass unregisters the
  // previous one, so exactly one hotkey remains.
  for (const std::string sent : {"Ctrl + Shift + F12", "CTRL + SHIFT + F12", "ctrl+shift+f12"}) {
    auto applied = apply(sent);
    ASSERT_TRUE(applied.ok()) << applied.error_text();
    EXPECT_EQ(shell.registered_hotkeys(), Set{"CTRL+SHIFT+F12"}) << sent;
    EXPECT_EQ(stored(), sent);
  }
}

TEST_F(ApplyShortcut, SwapsTheOldCombinationForTheNewOne) {
  start_with("Ctrl + Shift + F12");
  ASSERT_TRUE(apply("Alt + P").ok());
  EXPECT_EQ(shell.log(), (Log{"hotkey.unregister CTRL+SHIFT+F12", "hotkey.register ALT+P"}));
  EXPECT_EQ(shell.registered_hotkeys(), Set{"ALT+P"});
  EXPECT_EQ(stored(), "Alt + P");
}

TEST_F(ApplyShortcut, SendingTheSameTextAgainRegistersItAgain) {
  start_with("Ctrl + Shift + F12");
  // An equal text is not skipped: the old combination is unregistered and the same one registered
  // again.
  ASSERT_TRUE(apply("Ctrl + Shift + F12").ok());
  EXPECT_EQ(shell.log(),
            (Log{"hotkey.unregister CTRL+SHIFT+F12", "hotkey.register CTRL+SHIFT+F12"}));
  EXPECT_EQ(shell.registered_hotkeys(), Set{"CTRL+SHIFT+F12"});
}

TEST_F(ApplyShortcut, NullWhileNothingIsStoredChangesNothing) {
  // With nothing stored there is nothing to unregister, so the log stays empty.
  ASSERT_TRUE(apply(std::nullopt).ok());
  EXPECT_TRUE(shell.log().empty());
  EXPECT_EQ(stored(), std::nullopt);
}

TEST_F(ApplyShortcut, NullSwitchesTheShortcutOff) {
  start_with("Ctrl + Shift + F12");
  ASSERT_TRUE(apply(std::nullopt).ok());
  EXPECT_EQ(shell.log(), Log{"hotkey.unregister CTRL+SHIFT+F12"});
  EXPECT_TRUE(shell.registered_hotkeys().empty());
  EXPECT_EQ(stored(), std::nullopt);
}

TEST_F(ApplyShortcut, ARejectedTextLeavesNothingRegisteredOrStored) {
  const std::pair<const char*, const char*> cases[] = {
      {"Ctrl + Win + S", "Usa Ctrl, Alt o Shift como modificador"},
      {"F12", "El atajo debe combinar Ctrl/Alt/Shift con una tecla (ej. Ctrl+Shift+F12)"},
  };
  // The old combination is unregistered before the new text is refused, and nothing is restored. A
  // bad text therefore leaves the shortcut switched off.
  for (const auto& [text, message] : cases) {
    start_with("Ctrl + Shift + F12");
    auto applied = apply(text);
    ASSERT_FALSE(applied.ok()) << text;
    EXPECT_EQ(applied.error_text(), message);
    EXPECT_EQ(shell.log(), Log{"hotkey.unregister CTRL+SHIFT+F12"}) << text;
    EXPECT_TRUE(shell.registered_hotkeys().empty()) << text;
    EXPECT_EQ(stored(), std::nullopt) << text;
  }
}

TEST_F(ApplyShortcut, ARefusedRegistrationBringsThePreviousCombinationBack) {
  start_with("Ctrl + Shift + F12");
  // fail_next fails only the next matching call, so the rollback registration of CTRL+SHIFT+F12
  // succeeds. Failed calls do not appear in the fake's log.
  shell.fail_next("hotkey.register ALT+P", "ALT+P is already taken by another program");
  auto applied = apply("Alt + P");
  ASSERT_FALSE(applied.ok());
  EXPECT_EQ(applied.error_text(),
            std::string(kRegisterPrefix) + "ALT+P is already taken by another program");
  EXPECT_EQ(shell.log(),
            (Log{"hotkey.unregister CTRL+SHIFT+F12", "hotkey.register CTRL+SHIFT+F12"}));
  EXPECT_EQ(shell.registered_hotkeys(), Set{"CTRL+SHIFT+F12"});
  EXPECT_EQ(stored(), "Ctrl + Shift + F12");
}

TEST_F(ApplyShortcut, ARefusedFirstRegistrationStoresNothing) {
  // CTRL+A+B normalises, because the number of keys is left to the service, but its registration
  // fails. Nothing was stored before, so there is no unregister and nothing to restore, and the
  // log stays empty.
  shell.fail_next("hotkey.register CTRL+A+B", "CTRL+A+B names more than one key");
  auto applied = apply("Ctrl + A + B");
  ASSERT_FALSE(applied.ok());
  EXPECT_EQ(applied.error_text(),
            std::string(kRegisterPrefix) + "CTRL+A+B names more than one key");
  EXPECT_TRUE(shell.log().empty());
  EXPECT_EQ(stored(), std::nullopt);
}

TEST_F(ApplyShortcut, KeepsThePreviousTextEvenWhenItCannotBeRegisteredAgain) {
  start_with("Ctrl + Shift + F12");
  // Both the new registration and the rollback registration fail. Nothing stays registered, yet
  // the old text is still stored and the error reports the first failure.
  shell.fail_next("hotkey.register ALT+P", "taken");
  shell.fail_next("hotkey.register CTRL+SHIFT+F12", "taken too");
  auto applied = apply("Alt + P");
  ASSERT_FALSE(applied.ok());
  EXPECT_EQ(applied.error_text(), std::string(kRegisterPrefix) + "taken");
  EXPECT_TRUE(shell.registered_hotkeys().empty());
  EXPECT_EQ(stored(), "Ctrl + Shift + F12");
}

TEST_F(ApplyShortcut, AFailedUnregisterIsIgnored) {
  start_with("Ctrl + Shift + F12");
  // The refused unregister does not stop the swap to the new combination.
  shell.fail_next("hotkey.unregister CTRL+SHIFT+F12", "not registered");
  ASSERT_TRUE(apply("Alt + P").ok());
  EXPECT_EQ(stored(), "Alt + P");
  EXPECT_TRUE(shell.registered_hotkeys().count("ALT+P"));
}

TEST_F(ApplyShortcut, AStoredTextThatNoLongerNormalisesIsUnregisteredUnchanged) {
  // A text that normalize_shortcut refuses, because Win is a refused modifier, is registered and
  // stored directly, bypassing apply.
  ASSERT_TRUE(shell.hotkeys().register_shortcut("Win + X").ok());
  {
    std::lock_guard lock(state().current_shortcut.mutex);
    state().current_shortcut.text = "Win + X";
  }
  shell.clear_log();
  ASSERT_TRUE(apply(std::nullopt).ok());
  // The unregister receives the stored text verbatim, since it cannot be normalised.
  EXPECT_EQ(shell.log(), Log{"hotkey.unregister Win + X"});
  EXPECT_TRUE(shell.registered_hotkeys().empty());
  EXPECT_EQ(stored(), std::nullopt);
}

// Changes from several threads never interleave: afterwards exactly the stored text's
// combination is registered.
TEST_F(ApplyShortcut, ConcurrentChangesLeaveTheStoredTextRegistered) {
  const std::vector<std::optional<std::string>> texts = {"Ctrl + A", "Alt + B", std::nullopt,
                                                         "Shift + C", "Ctrl + A"};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 300; ++i) {
        // Each thread starts at a different offset in the five texts, so different values are
        // applied at the same moment. Every text is valid or null, so every call must succeed.
        auto applied = apply(texts[(i + t) % texts.size()]);
        EXPECT_TRUE(applied.ok()) << applied.error_text();
      }
    });
  }
  for (auto& thread : threads) thread.join();
  // Whichever call landed last, the registered set must be exactly the stored text's normalised
  // form, or empty for null.
  auto last = stored();
  if (last) {
    EXPECT_EQ(shell.registered_hotkeys(), Set{host::normalize_shortcut(*last).value()});
  } else {
    EXPECT_TRUE(shell.registered_hotkeys().empty());
  }
}

}  // namespace
