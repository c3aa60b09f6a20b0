// The X11 hotkey service against a real X server (run through with-display.sh): keys are
// pressed with XTEST on a connection of the test's own, as a user would.

#include "shell/platform/x11/x11_hotkeys.hpp"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <future>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support/fake_shell.hpp"

// After the shell's headers: Xlib's Status macro would hide the shell's type.
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#undef Status

namespace {

using namespace std::chrono_literals;
using shell::ShortcutState;

struct Reported {
  std::string combination;
  ShortcutState state;
  bool operator==(const Reported&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Reported& event) {
  return out << event.combination
             << (event.state == ShortcutState::Pressed ? " pressed" : " released");
}

Reported pressed(const std::string& text) {
  return {text, ShortcutState::Pressed};
}
Reported released(const std::string& text) {
  return {text, ShortcutState::Released};
}

class Recorder {
 public:
  void add(const std::string& combination, ShortcutState state) {
    {
      std::lock_guard lock(mutex_);
      events_.push_back({combination, state});
    }
    changed_.notify_all();
  }
  // Waits until `count` events have been reported (or 5 s passed); then takes them all.
  std::vector<Reported> take(std::size_t count) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, 5s, [&] { return events_.size() >= count; });
    return std::exchange(events_, {});
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Reported> events_;
};

// A combination that every test keeps registered: tapping it after an action and seeing
// only its own events proves that the action itself reported nothing (the watcher
// reports in the order the server sends).
constexpr char kSentinel[] = "ALT+SHIFT+Z";

class X11Hotkeys : public ::testing::Test {
 protected:
  void SetUp() override {
    display_ = XOpenDisplay(nullptr);
    ASSERT_NE(display_, nullptr) << "needs an X server: run through tests/support/with-display.sh";
    int event_base = 0, error_base = 0, major = 0, minor = 0;
    ASSERT_TRUE(XTestQueryExtension(display_, &event_base, &error_base, &major, &minor));
    service_ = shell::make_x11_hotkey_service(
        shell_, [this](shell::AppHandle&, const std::string& combination, ShortcutState state) {
          recorder_.add(combination, state);
        });
    ASSERT_TRUE(service_->register_shortcut(kSentinel).ok());
  }

  void TearDown() override {
    service_.reset();
    if (display_) XCloseDisplay(display_);
  }

  KeyCode code(KeySym symbol) {
    KeyCode keycode = XKeysymToKeycode(display_, symbol);
    EXPECT_NE(keycode, 0) << "no key for keysym " << symbol;
    return keycode;
  }
  void key(KeySym symbol, bool down, bool sync = true) {
    XTestFakeKeyEvent(display_, code(symbol), down ? True : False, CurrentTime);
    if (sync) XSync(display_, False);
  }
  // Modifiers down in order, the key down and up, the modifiers up in reverse order.
  void tap(std::initializer_list<KeySym> modifiers, KeySym symbol) {
    for (KeySym modifier : modifiers) key(modifier, true);
    key(symbol, true);
    key(symbol, false);
    for (auto it = std::rbegin(modifiers); it != std::rend(modifiers); ++it) key(*it, false);
  }
  void tap_sentinel() { tap({XK_Alt_L, XK_Shift_L}, XK_z); }
  // Taps the sentinel and returns everything reported up to and including its events.
  std::vector<Reported> events_until_sentinel(std::size_t expected_before = 0) {
    tap_sentinel();
    return recorder_.take(expected_before + 2);
  }
  static std::vector<Reported> with_sentinel(std::vector<Reported> events) {
    events.push_back(pressed(kSentinel));
    events.push_back(released(kSentinel));
    return events;
  }

  // The X server's own clock: the time stamp of a change to a property of a window of ours.
  Time server_time() {
    if (!clock_window_) {
      clock_window_ =
          XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
      XSelectInput(display_, clock_window_, PropertyChangeMask);
      clock_property_ = XInternAtom(display_, "LUMACREST_TEST_CLOCK", False);
    }
    XChangeProperty(display_, clock_window_, clock_property_, XA_STRING, 8, PropModeAppend, nullptr,
                    0);
    XEvent event;
    XWindowEvent(display_, clock_window_, PropertyChangeMask, &event);
    return event.xproperty.time;
  }
  // Keeps the keys that are down held until, on the server's clock, its repeat delay and a
  // few repeats have passed since `since`: a key that repeats has repeated by then.
  void hold_until_repeated(Time since) {
    unsigned delay = 0, interval = 0;
    ASSERT_TRUE(XkbGetAutoRepeatRate(display_, XkbUseCoreKbd, &delay, &interval));
    const Time until = since + delay + 3 * interval;
    while (server_time() < until) std::this_thread::sleep_for(10ms);
  }

  unsigned locked_modifiers() {
    XkbStateRec state{};
    XkbGetState(display_, XkbUseCoreKbd, &state);
    return state.locked_mods;
  }
  unsigned mask_of(KeySym symbol) { return XkbKeysymToModifiers(display_, symbol); }
  // Turns a lock key (Num Lock, Caps Lock) on or off with a tap of it.
  void set_lock(KeySym lock, bool on) {
    const unsigned mask = mask_of(lock);
    ASSERT_NE(mask, 0u);
    if (((locked_modifiers() & mask) != 0) != on) tap({}, lock);
    ASSERT_EQ((locked_modifiers() & mask) != 0, on);
  }

  Display* display_ = nullptr;
  Window clock_window_ = 0;
  Atom clock_property_ = None;
  fake::FakeShell shell_;
  Recorder recorder_;
  std::unique_ptr<shell::HotkeyService> service_;
};

TEST_F(X11Hotkeys, ReportsPressAndReleaseOfEveryKindOfKey) {
  struct Case {
    const char* text;
    std::initializer_list<KeySym> modifiers;
    KeySym key;
  };
  const Case cases[] = {
      {"CTRL+SHIFT+F12", {XK_Control_L, XK_Shift_L}, XK_F12},
      {"ALT+SPACE", {XK_Alt_L}, XK_space},
      {"CONTROL+A", {XK_Control_L}, XK_a},
      {"CTRL+ALT+ARROWUP", {XK_Control_L, XK_Alt_L}, XK_Up},
      {"SHIFT+!", {XK_Shift_L}, XK_exclam},
      {"ctrl+shift+9", {XK_Control_L, XK_Shift_L}, XK_9},
  };
  for (const auto& c : cases) {
    auto registered = service_->register_shortcut(c.text);
    ASSERT_TRUE(registered.ok()) << c.text << ": " << registered.error_text();
    tap(c.modifiers, c.key);
    EXPECT_EQ(recorder_.take(2), (std::vector<Reported>{pressed(c.text), released(c.text)}))
        << c.text;
    ASSERT_TRUE(service_->unregister_shortcut(c.text).ok()) << c.text;
  }
}

TEST_F(X11Hotkeys, HoldingTheCombinationGivesOnePress) {
  ASSERT_TRUE(service_->register_shortcut("CTRL+SHIFT+F12").ok());
  key(XK_Control_L, true);
  key(XK_Shift_L, true);
  key(XK_F12, true);
  const Time pressed_at = server_time();
  // What the server sends for a held key: more presses of it (and its own auto-repeat,
  // if it repeats fake keys, while we hold it).
  for (int i = 0; i < 5; ++i) key(XK_F12, true);
  hold_until_repeated(pressed_at);
  key(XK_F12, false);
  key(XK_Shift_L, false);
  key(XK_Control_L, false);
  EXPECT_EQ(events_until_sentinel(2),
            with_sentinel({pressed("CTRL+SHIFT+F12"), released("CTRL+SHIFT+F12")}));
}

TEST_F(X11Hotkeys, TapsInQuickSuccessionAreEachReported) {
  ASSERT_TRUE(service_->register_shortcut("CTRL+SHIFT+F10").ok());
  // Sent in one batch, the server handles them together: one tap's release and the next
  // one's press reach the watcher at once, with the same time stamp, like a repeat would
  // where the server cannot mark repeats.
  for (int i = 0; i < 3; ++i) {
    for (KeySym symbol : {XK_Control_L, XK_Shift_L, XK_F10}) key(symbol, true, false);
    for (KeySym symbol : {XK_F10, XK_Shift_L, XK_Control_L}) key(symbol, false, false);
  }
  XSync(display_, False);
  EXPECT_EQ(events_until_sentinel(6),
            with_sentinel({pressed("CTRL+SHIFT+F10"), released("CTRL+SHIFT+F10"),
                           pressed("CTRL+SHIFT+F10"), released("CTRL+SHIFT+F10"),
                           pressed("CTRL+SHIFT+F10"), released("CTRL+SHIFT+F10")}));
}

TEST_F(X11Hotkeys, ReleasingTheModifiersFirstStillReportsTheRelease) {
  ASSERT_TRUE(service_->register_shortcut("CTRL+SHIFT+F12").ok());
  key(XK_Control_L, true);
  key(XK_Shift_L, true);
  key(XK_F12, true);
  key(XK_Control_L, false);
  key(XK_Shift_L, false);
  key(XK_F12, false);
  EXPECT_EQ(recorder_.take(2),
            (std::vector<Reported>{pressed("CTRL+SHIFT+F12"), released("CTRL+SHIFT+F12")}));
}

TEST_F(X11Hotkeys, WorksWhateverTheLockKeys) {
  ASSERT_TRUE(service_->register_shortcut("CTRL+SHIFT+F12").ok());
  struct Locks {
    bool num;
    bool caps;
  };
  for (auto locks : {Locks{true, false}, Locks{false, true}, Locks{true, true}}) {
    set_lock(XK_Num_Lock, locks.num);
    set_lock(XK_Caps_Lock, locks.caps);
    tap({XK_Control_L, XK_Shift_L}, XK_F12);
    EXPECT_EQ(recorder_.take(2),
              (std::vector<Reported>{pressed("CTRL+SHIFT+F12"), released("CTRL+SHIFT+F12")}))
        << "num lock " << locks.num << ", caps lock " << locks.caps;
  }
  set_lock(XK_Num_Lock, false);
  set_lock(XK_Caps_Lock, false);
}

TEST_F(X11Hotkeys, OtherModifiersDoNotFire) {
  ASSERT_TRUE(service_->register_shortcut("CTRL+SHIFT+F12").ok());
  tap({}, XK_F12);
  tap({XK_Control_L}, XK_F12);
  tap({XK_Control_L, XK_Shift_L, XK_Alt_L}, XK_F12);
  tap({XK_Control_L, XK_Shift_L}, XK_F11);
  EXPECT_EQ(events_until_sentinel(), with_sentinel({}));
}

TEST_F(X11Hotkeys, AnUnregisteredCombinationNoLongerFires) {
  ASSERT_TRUE(service_->register_shortcut("CTRL+SHIFT+F12").ok());
  // Any spelling of the same combination finds it.
  ASSERT_TRUE(service_->unregister_shortcut("shift+ctrl+f12").ok());
  tap({XK_Control_L, XK_Shift_L}, XK_F12);
  EXPECT_EQ(events_until_sentinel(), with_sentinel({}));

  auto again = service_->unregister_shortcut("CTRL+SHIFT+F12");
  ASSERT_FALSE(again.ok());
  EXPECT_EQ(again.error_text(), "\"CTRL+SHIFT+F12\" is not registered");
}

TEST_F(X11Hotkeys, ACombinationCannotBeRegisteredTwice) {
  ASSERT_TRUE(service_->register_shortcut("CTRL+SHIFT+F12").ok());
  auto twice = service_->register_shortcut("SHIFT+CTRL+F12");
  ASSERT_FALSE(twice.ok());
  EXPECT_EQ(twice.error_text(), "\"SHIFT+CTRL+F12\" is already registered as \"CTRL+SHIFT+F12\"");
  tap({XK_Control_L, XK_Shift_L}, XK_F12);
  EXPECT_EQ(recorder_.take(2),
            (std::vector<Reported>{pressed("CTRL+SHIFT+F12"), released("CTRL+SHIFT+F12")}));
}

TEST_F(X11Hotkeys, ACombinationHeldByAnotherProgramIsRefusedAndTheOthersStillWork) {
  ASSERT_TRUE(service_->register_shortcut("CTRL+SHIFT+F12").ok());
  Display* other = XOpenDisplay(nullptr);
  ASSERT_NE(other, nullptr);
  XGrabKey(other, XKeysymToKeycode(other, XK_g), ControlMask | Mod1Mask, DefaultRootWindow(other),
           False, GrabModeAsync, GrabModeAsync);
  XSync(other, False);

  auto refused = service_->register_shortcut("CTRL+ALT+G");
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error_text(), "\"CTRL+ALT+G\" is already taken by another program");

  tap({XK_Control_L, XK_Shift_L}, XK_F12);
  EXPECT_EQ(recorder_.take(2),
            (std::vector<Reported>{pressed("CTRL+SHIFT+F12"), released("CTRL+SHIFT+F12")}));
  XCloseDisplay(other);
}

// The other program holds only the Num Lock variant: the variants that were granted
// before the refusal must be given back.
TEST_F(X11Hotkeys, ARefusedCombinationLeavesNoPartialGrab) {
  const unsigned num_lock = XkbKeysymToModifiers(display_, XK_Num_Lock);
  ASSERT_NE(num_lock, 0u);
  const KeyCode h = code(XK_h);
  Display* other = XOpenDisplay(nullptr);
  ASSERT_NE(other, nullptr);
  XGrabKey(other, h, ControlMask | Mod1Mask | num_lock, DefaultRootWindow(other), False,
           GrabModeAsync, GrabModeAsync);
  XSync(other, False);

  auto refused = service_->register_shortcut("CTRL+ALT+H");
  ASSERT_FALSE(refused.ok());
  EXPECT_NE(refused.error_text().find("taken by another program"), std::string::npos);

  // A third program can now take the plain variant: nobody holds it any more.
  Display* third = XOpenDisplay(nullptr);
  ASSERT_NE(third, nullptr);
  static int third_error = 0;
  third_error = 0;
  auto previous = XSetErrorHandler([](Display*, XErrorEvent* error) {
    third_error = error->error_code;
    return 0;
  });
  XGrabKey(third, h, ControlMask | Mod1Mask, DefaultRootWindow(third), False, GrabModeAsync,
           GrabModeAsync);
  XSync(third, False);
  XSetErrorHandler(previous);
  EXPECT_EQ(third_error, 0) << "the refused registration kept part of its grab";
  XCloseDisplay(third);
  XCloseDisplay(other);
}

TEST_F(X11Hotkeys, TextsItCannotReadAreRefusedWithTheReason) {
  const std::pair<const char*, const char*> cases[] = {
      {"CTRL+FOO", "unknown key name \"FOO\" in \"CTRL+FOO\""},
      {"CTRL+A+B", "\"CTRL+A+B\" names a second key (B after A); a shortcut has exactly one key"},
      {"A+CTRL", "\"A+CTRL\": the modifier CTRL comes after the key A; modifiers must come first"},
      {"CTRL+SHIFT", "\"CTRL+SHIFT\" has no key after its modifiers"},
      {"CTRL++A", "\"CTRL++A\" has an empty part"},
      {"", "empty shortcut"},
      {"SUPER+A", "unknown key name \"SUPER\" in \"SUPER+A\""},
  };
  for (const auto& [text, message] : cases) {
    auto registered = service_->register_shortcut(text);
    ASSERT_FALSE(registered.ok()) << text;
    EXPECT_EQ(registered.error_text(), message);
    auto unregistered = service_->unregister_shortcut(text);
    ASSERT_FALSE(unregistered.ok()) << text;
    EXPECT_EQ(unregistered.error_text(), message);
  }
}

TEST_F(X11Hotkeys, CanBeUsedFromManyThreadsAtOnce) {
  const std::vector<std::string> combinations = {"CTRL+F1", "CTRL+F2", "CTRL+F3", "CTRL+F4"};
  std::vector<std::thread> threads;
  std::atomic<int> failures{0};
  for (const auto& combination : combinations) {
    threads.emplace_back([&, combination] {
      for (int i = 0; i < 40; ++i) {
        if (!service_->register_shortcut(combination).ok()) ++failures;
        if (!service_->unregister_shortcut(combination).ok()) ++failures;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(failures.load(), 0);
  ASSERT_TRUE(service_->register_shortcut("CTRL+F2").ok());
  tap({XK_Control_L}, XK_F2);
  EXPECT_EQ(recorder_.take(2), (std::vector<Reported>{pressed("CTRL+F2"), released("CTRL+F2")}));
}

TEST_F(X11Hotkeys, AHandlerThatThrowsLosesOnlyThatEvent) {
  Recorder reported;
  std::atomic<bool> thrown{false};
  auto service = shell::make_x11_hotkey_service(
      shell_, [&](shell::AppHandle&, const std::string& combination, ShortcutState state) {
        if (state == ShortcutState::Pressed && !thrown.exchange(true)) {
          throw std::runtime_error("handler broke");
        }
        reported.add(combination, state);
      });
  ASSERT_TRUE(service->register_shortcut("CTRL+SHIFT+F11").ok());
  tap({XK_Control_L, XK_Shift_L}, XK_F11);
  tap({XK_Control_L, XK_Shift_L}, XK_F11);
  EXPECT_EQ(reported.take(3),
            (std::vector<Reported>{released("CTRL+SHIFT+F11"), pressed("CTRL+SHIFT+F11"),
                                   released("CTRL+SHIFT+F11")}));
}

TEST_F(X11Hotkeys, AWatcherEndedByAFailedPollAnswersEveryLaterCall) {
  // With at most one descriptor per process, poll() on the watcher's two fails (EINVAL)
  // the next time the watcher waits; the descriptors already open keep working.
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
  rlimit low = saved;
  low.rlim_cur = 1;
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
  auto answer = std::make_shared<std::promise<shell::Status>>();
  auto answered = answer->get_future();
  // Detached: before the fix the call that comes after the failed poll never returns.
  std::thread([service = service_.get(), answer] {
    shell::Status status = shell::success();
    for (int i = 0; i < 100 && status.ok(); ++i) {
      status = i % 2 == 0 ? service->register_shortcut("CTRL+F9")
                          : service->unregister_shortcut("CTRL+F9");
    }
    answer->set_value(status);
  }).detach();
  const bool in_time = answered.wait_for(10s) == std::future_status::ready;
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &saved), 0);
  ASSERT_TRUE(in_time) << "a call waits for a watcher that has ended";
  auto status = answered.get();
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error_text(), "the system-wide shortcut service has stopped");
  auto later = service_->register_shortcut("CTRL+F10");
  ASSERT_FALSE(later.ok());
  EXPECT_EQ(later.error_text(), "the system-wide shortcut service has stopped");
}

TEST(X11HotkeysWithoutDisplay, AnswersAnErrorInsteadOfFailing) {
  const char* saved = std::getenv("DISPLAY");
  const std::string restore = saved ? saved : "";
  setenv("DISPLAY", ":65000", 1);
  fake::FakeShell shell;
  auto service = shell::make_x11_hotkey_service(shell, nullptr);
  if (saved) {
    setenv("DISPLAY", restore.c_str(), 1);
  } else {
    unsetenv("DISPLAY");
  }
  auto registered = service->register_shortcut("CTRL+SHIFT+F12");
  ASSERT_FALSE(registered.ok());
  EXPECT_EQ(registered.error_text(),
            "no X display for system-wide shortcuts (cannot open \":65000\")");
  EXPECT_FALSE(service->unregister_shortcut("CTRL+SHIFT+F12").ok());
}

}  // namespace
