/*
 * Implements shell::AppHandle in memory for tests, keeping windows, events, hotkeys, tray, capture
 * state and exit codes in maps and vectors that all share one mutex. FakeWindow, FakeHotkeys and
 * FakeCapture each hold only a reference back to FakeShell and do all their work through its
 * members. Each operation first calls take_failure with its log text, which may throw, return an
 * injected error or let the call through; only then does it change state under the lock and record
 * its entry. Tests set failures and state through the test controls and read copies back through
 * getters that each take the lock.
 */
#pragma once

// A recording stand-in for the desktop shell: windows, events, exit requests, hotkeys,
// tray and screen capture, all in memory. Every operation is appended to `log()` as a
// short text ("main.show", "emit capture-result", "hotkey.register CTRL+A") so a test
// can assert the exact order of effects. Any operation can be made to fail.

#include <algorithm>
#include <map>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "shell/app_handle.hpp"

namespace fake {

// The state of one window, stored by value in FakeShell's map under its label; the FakeWindow
// methods change these flags in place.
struct WindowState {
  shell::WindowAttributes attributes;
  bool visible = false;
  bool minimized = false;
  bool focused = false;
  shell::PhysicalPosition position;
};

// Declared ahead because the three part classes hold a FakeShell& before FakeShell is defined;
// their method bodies come after it, at the end.
class FakeShell;

// Holds only the label: every call looks the window up in the shell's map again. A handle kept
// past close_window therefore answers "window not found" instead of touching freed state.
class FakeWindow final : public shell::Window {
 public:
  FakeWindow(FakeShell& shell, std::string label) : shell_(shell), label_(std::move(label)) {}
  const std::string& label() const override { return label_; }
  // The changing calls go through FakeShell::with_window and log "<label>.<operation>", for
  // example "main.show"; set_position logs as "move". The queries go through query_window and are
  // checked for injected failures but never logged.
  shell::Status show() override;
  shell::Status hide() override;
  shell::Status focus() override;
  shell::Status unminimize() override;
  shell::Status set_position(shell::PhysicalPosition position) override;
  shell::Result<bool> is_visible() override;
  shell::Result<bool> is_minimized() override;
  shell::Result<std::optional<shell::Monitor>> primary_monitor() override;
  // Not logged: the capture asks it on the way, and the tests follow the visible effects.
  shell::Result<shell::PhysicalSize> inner_size() override;

 private:
  FakeShell& shell_;
  std::string label_;
};

// Keeps registered texts in a set exactly as given, with no parsing, so "CTRL+A" and "ctrl+a"
// count as two different combinations.
class FakeHotkeys final : public shell::HotkeyService {
 public:
  explicit FakeHotkeys(FakeShell& shell) : shell_(shell) {}
  shell::Status register_shortcut(std::string_view combination) override;
  shell::Status unregister_shortcut(std::string_view combination) override;

 private:
  FakeShell& shell_;
};

// Answers every capture with the shell's capture_bytes_, whatever screen or area is asked for.
class FakeCapture final : public shell::ScreenCapture {
 public:
  explicit FakeCapture(FakeShell& shell) : shell_(shell) {}
  // Ignores the point and returns whatever set_screen last stored; by default that is a single
  // 1920x1080 screen at the origin.
  std::optional<shell::Screen> screen_at_point(int32_t x, int32_t y) override;
  shell::Result<shell::PngBytes> capture_area(const shell::Screen& screen, int32_t x, int32_t y,
                                              uint32_t width, uint32_t height) override;
  shell::Result<shell::PngBytes> capture_screen(const shell::Screen& screen) override;
  // The PNG as above, with the display copy set on the shell (none while none is set).
  shell::Result<shell::ScreenPicture> capture_area_with_copy(const shell::Screen& screen, int32_t x,
                                                             int32_t y, uint32_t width,
                                                             uint32_t height,
                                                             uint32_t copy_limit) override;
  shell::Result<shell::ScreenPicture> capture_screen_with_copy(const shell::Screen& screen,
                                                               uint32_t copy_limit) override;
  // Logged as "capture.freeze"; the tests look at `frozen_screen()` for the copy (a thaw is
  // not logged).
  shell::Status freeze(const shell::Screen& screen) override;
  // Only clears the frozen screen: it has no failure hook and adds no log entry.
  void thaw() override;
  // Counted, not logged (it runs on a task thread, beside the logged steps); answers
  // `kWarmUpPictureBytes`.
  std::size_t warm_up() override;

 private:
  FakeShell& shell_;
};

// What the fake's warm-up answers: the size of a picture of its screen.
inline constexpr std::size_t kWarmUpPictureBytes = 4096;

class FakeShell final : public shell::AppHandle {
 public:
  // hotkeys_ and capture_ receive *this while the shell is still being built; their constructors
  // only store the reference and use it only when they are called later.
  FakeShell() : hotkeys_(*this), capture_(*this) {}

  // --- AppHandle ---
  std::shared_ptr<shell::Window> get_window(std::string_view label) override {
    // Builds a new FakeWindow on each call, so two calls give separate handles to the same map
    // entry. An unknown or closed label gives nullptr.
    std::lock_guard lock(mutex_);
    if (!windows_.count(std::string(label))) return nullptr;
    return std::make_shared<FakeWindow>(*this, std::string(label));
  }
  shell::Result<std::shared_ptr<shell::Window>> build_window(
      const shell::WindowAttributes& attributes) override {
    // A failure set for "build <label>" returns before any state changes, so windows_built() does
    // not count that attempt.
    if (auto failure = take_failure("build " + attributes.label)) return *failure;
    {
      std::lock_guard lock(mutex_);
      WindowState state;
      state.attributes = attributes;
      state.visible = attributes.visible;
      // Building a label that already exists replaces its state, which resets minimized, focused
      // and position; it still counts as one more build.
      windows_[attributes.label] = state;
      ++windows_built_;
    }
    record("build " + attributes.label);
    return std::shared_ptr<shell::Window>(std::make_shared<FakeWindow>(*this, attributes.label));
  }
  shell::Status emit_event(std::string_view event, const nlohmann::json& payload) override {
    // Both emit methods fail on the same text, "emit <event>", so one injected failure covers
    // either kind of emit.
    if (auto failure = take_failure("emit " + std::string(event))) return *failure;
    {
      std::lock_guard lock(mutex_);
      events_.push_back({std::string(event), payload});
    }
    record("emit " + std::string(event));
    return shell::success();
  }
  // Logged and listed as emit_event, the payload without the bytes; the bytes in event_bytes().
  shell::Status emit_event_with_bytes(std::string_view event, nlohmann::json payload,
                                      const std::string& key, std::vector<uint8_t> bytes) override {
    (void)key;
    if (auto failure = take_failure("emit " + std::string(event))) return *failure;
    {
      std::lock_guard lock(mutex_);
      events_.push_back({std::string(event), std::move(payload)});
      // event_bytes_ grows only here. Its index therefore matches the nth event that carried
      // bytes, not the nth entry of events().
      event_bytes_.push_back(std::move(bytes));
    }
    record("emit " + std::string(event));
    return shell::success();
  }
  shell::Status settle_hidden_windows() override {
    // Nothing is waited for: the call only logs "settle", unless a failure is set for it.
    if (auto failure = take_failure("settle")) return *failure;
    record("settle");
    return shell::success();
  }
  // Has no failure hook. The entry is logged before the lock is taken because record locks the
  // same non-recursive mutex itself; taking the lock first would deadlock.
  void request_exit(int code) override {
    record("exit " + std::to_string(code));
    std::lock_guard lock(mutex_);
    exit_codes_.push_back(code);
  }
  shell::Status build_tray(const shell::TraySpec& spec, shell::TrayMenuHandler on_menu,
                           shell::TrayIconHandler on_icon) override {
    if (auto failure = take_failure("tray")) return *failure;
    std::lock_guard lock(mutex_);
    tray_ = spec;
    on_menu_ = std::move(on_menu);
    on_icon_ = std::move(on_icon);
    // Appends to log_ directly because the lock is already held here; calling record would lock
    // the mutex a second time.
    log_.push_back("tray " + spec.id);
    return shell::success();
  }
  shell::ManagedState& managed_state() override { return state_; }
  shell::Runtime& runtime() override { return runtime_; }
  shell::HotkeyService& hotkeys() override { return hotkeys_; }
  shell::ScreenCapture& screen_capture() override { return capture_; }
  // Kept, not logged (see FakeCapture::warm_up).
  void expect_pictures(std::size_t bytes) override {
    std::lock_guard lock(mutex_);
    expected_pictures_.push_back(bytes);
  }

  // --- test controls ---
  // Adds a window as the framework would (no log entry).
  void add_window(const std::string& label, bool visible, bool minimized = false) {
    // Replaces any existing state under that label and does not count toward windows_built().
    std::lock_guard lock(mutex_);
    WindowState state;
    state.attributes.label = label;
    state.visible = visible;
    state.minimized = minimized;
    windows_[label] = state;
  }
  void close_window(const std::string& label) {
    // Existing handles to the label keep their label, and later calls on them fail with "window
    // not found".
    std::lock_guard lock(mutex_);
    windows_.erase(label);
  }
  // The next operation whose log text equals `operation` fails with `text` (once).
  void fail_next(const std::string& operation, const std::string& text) {
    std::lock_guard lock(mutex_);
    // Only one pending text is kept per operation: a second call before the first is used replaces
    // it.
    failures_[operation] = text;
  }
  // Every operation whose log text equals `operation` fails with `text`.
  void fail_always(const std::string& operation, const std::string& text) {
    std::lock_guard lock(mutex_);
    // Takes precedence over fail_next for the same operation, and the one-shot entry stays unused
    // while the permanent one is set (see take_failure).
    permanent_failures_[operation] = text;
  }
  // Every operation whose log text equals `operation` throws std::runtime_error(`what`),
  // as a broken component would.
  void throw_always(const std::string& operation, const std::string& what) {
    std::lock_guard lock(mutex_);
    throwing_[operation] = what;
  }
  void set_primary_monitor(std::optional<shell::Monitor> monitor) {
    std::lock_guard lock(mutex_);
    monitor_ = std::move(monitor);
  }
  void set_screen(std::optional<shell::Screen> screen) {
    std::lock_guard lock(mutex_);
    screen_ = screen;
  }
  std::optional<shell::Screen> frozen_screen() const {
    std::lock_guard lock(mutex_);
    return frozen_;
  }
  // How many copies were taken.
  int freezes() const {
    std::lock_guard lock(mutex_);
    return freezes_;
  }
  // How many times the capture paid its first-use costs, and the picture sizes the pages were
  // told to expect, in order.
  int warm_ups() const {
    std::lock_guard lock(mutex_);
    return warm_ups_;
  }
  std::vector<std::size_t> expected_pictures() const {
    std::lock_guard lock(mutex_);
    return expected_pictures_;
  }
  void set_capture_bytes(shell::PngBytes bytes) {
    std::lock_guard lock(mutex_);
    capture_bytes_ = std::move(bytes);
  }
  // The display copy that comes with the pictures taken from now on.
  void set_display_copy(shell::DisplayCopy copy) {
    std::lock_guard lock(mutex_);
    display_copy_ = std::move(copy);
  }
  // The longest side asked of each display copy, in order.
  std::vector<uint32_t> copy_limits() const {
    std::lock_guard lock(mutex_);
    return copy_limits_;
  }
  // Every limit is recorded, even 0, but only a limit above 0 gets the current display copy. For
  // example, a limit of 0 gives an empty DisplayCopy, while 512 gives whatever set_display_copy
  // stored.
  shell::ScreenPicture picture_with_copy(shell::PngBytes png, uint32_t copy_limit) {
    std::lock_guard lock(mutex_);
    copy_limits_.push_back(copy_limit);
    return {std::move(png), copy_limit > 0 ? display_copy_ : shell::DisplayCopy{}};
  }
  // The bytes sent with each event that carried bytes, in order.
  std::vector<std::vector<uint8_t>> event_bytes() const {
    std::lock_guard lock(mutex_);
    return event_bytes_;
  }

  // Returns a copy, so the caller can read it while other threads keep logging.
  std::vector<std::string> log() const {
    std::lock_guard lock(mutex_);
    return log_;
  }
  void clear_log() {
    std::lock_guard lock(mutex_);
    log_.clear();
  }
  std::vector<std::pair<std::string, nlohmann::json>> events() const {
    std::lock_guard lock(mutex_);
    return events_;
  }
  std::optional<WindowState> window(const std::string& label) const {
    std::lock_guard lock(mutex_);
    auto found = windows_.find(label);
    if (found == windows_.end()) return std::nullopt;
    return found->second;
  }
  int windows_built() const {
    std::lock_guard lock(mutex_);
    return windows_built_;
  }
  std::vector<int> exit_codes() const {
    std::lock_guard lock(mutex_);
    return exit_codes_;
  }
  std::set<std::string> registered_hotkeys() const {
    std::lock_guard lock(mutex_);
    return hotkeys_registered_;
  }
  std::optional<shell::TraySpec> tray() const {
    std::lock_guard lock(mutex_);
    return tray_;
  }
  void click_tray_menu(const std::string& id) {
    shell::TrayMenuHandler handler;
    {
      std::lock_guard lock(mutex_);
      // The handler is copied under the lock and called after the lock is released, so it can call
      // back into the shell without locking the mutex twice. Before build_tray, nothing happens.
      handler = on_menu_;
    }
    if (handler) handler(*this, shell::TrayMenuEvent{id});
  }
  void send_tray_icon_event(const shell::TrayIconEvent& event) {
    shell::TrayIconHandler handler;
    {
      std::lock_guard lock(mutex_);
      handler = on_icon_;
    }
    if (handler) handler(*this, event);
  }

  // --- used by the fake parts ---
  void record(const std::string& entry) {
    std::lock_guard lock(mutex_);
    log_.push_back(entry);
  }
  // Checks the three maps in a fixed order: throwing_, then permanent_failures_, then the one-shot
  // failures_. Only the one-shot entry is erased, so after fail_next("x") two calls of "x" give an
  // error and then nullopt. A throw releases the lock during unwinding.
  std::optional<shell::Error> take_failure(const std::string& operation) {
    std::lock_guard lock(mutex_);
    if (auto thrown = throwing_.find(operation); thrown != throwing_.end()) {
      throw std::runtime_error(thrown->second);
    }
    if (auto permanent = permanent_failures_.find(operation);
        permanent != permanent_failures_.end()) {
      return shell::make_error(permanent->second);
    }
    auto found = failures_.find(operation);
    if (found == failures_.end()) return std::nullopt;
    auto error = shell::make_error(found->second);
    failures_.erase(found);
    return error;
  }
  template <typename F>
  shell::Status with_window(const std::string& label, const std::string& operation, F change) {
    if (auto failure = take_failure(label + "." + operation)) return *failure;
    {
      std::lock_guard lock(mutex_);
      auto found = windows_.find(label);
      if (found == windows_.end()) return shell::make_error("window not found");
      change(found->second);
    }
    record(label + "." + operation);
    return shell::success();
  }
  template <typename T, typename F>
  shell::Result<T> query_window(const std::string& label, const std::string& operation, F read) {
    if (auto failure = take_failure(label + "." + operation)) return *failure;
    std::lock_guard lock(mutex_);
    auto found = windows_.find(label);
    if (found == windows_.end()) return shell::make_error("window not found");
    return read(found->second);
  }

  // mutable so that the const getters can lock it.
  mutable std::mutex mutex_;
  std::map<std::string, WindowState> windows_;
  std::vector<std::string> log_;
  std::vector<std::pair<std::string, nlohmann::json>> events_;
  // All three maps are keyed by the exact log text of an operation, such as "main.hide" or
  // "capture.area".
  std::map<std::string, std::string> failures_;
  std::map<std::string, std::string> permanent_failures_;
  std::map<std::string, std::string> throwing_;
  std::optional<shell::Monitor> monitor_;
  std::optional<shell::Screen> screen_ = shell::Screen{0, 0, 1920, 1080};
  // Returned by every capture until set_capture_bytes replaces it.
  shell::PngBytes capture_bytes_ = {0x89, 'P', 'N', 'G'};
  shell::DisplayCopy display_copy_;
  std::vector<uint32_t> copy_limits_;
  std::vector<std::vector<uint8_t>> event_bytes_;
  std::optional<shell::Screen> frozen_;
  int freezes_ = 0;
  int warm_ups_ = 0;
  std::vector<std::size_t> expected_pictures_;
  std::set<std::string> hotkeys_registered_;
  std::optional<shell::TraySpec> tray_;
  shell::TrayMenuHandler on_menu_;
  shell::TrayIconHandler on_icon_;
  std::vector<int> exit_codes_;
  int windows_built_ = 0;
  shell::ManagedState state_;
  FakeHotkeys hotkeys_;
  FakeCapture capture_;
  // Last, so that it stops first: its tasks (a capture's warm-up, for one) use the rest.
  shell::Runtime runtime_;
};

inline shell::Status FakeWindow::show() {
  return shell_.with_window(label_, "show", [](WindowState& w) { w.visible = true; });
}
inline shell::Status FakeWindow::hide() {
  return shell_.with_window(label_, "hide", [](WindowState& w) { w.visible = false; });
}
inline shell::Status FakeWindow::focus() {
  return shell_.with_window(label_, "focus", [](WindowState& w) { w.focused = true; });
}
inline shell::Status FakeWindow::unminimize() {
  return shell_.with_window(label_, "unminimize", [](WindowState& w) { w.minimized = false; });
}
inline shell::Status FakeWindow::set_position(shell::PhysicalPosition position) {
  // The failure key is "<label>.move", not set_position.
  return shell_.with_window(label_, "move", [&](WindowState& w) { w.position = position; });
}
inline shell::Result<bool> FakeWindow::is_visible() {
  return shell_.query_window<bool>(label_, "is_visible",
                                   [](const WindowState& w) { return w.visible; });
}
inline shell::Result<bool> FakeWindow::is_minimized() {
  return shell_.query_window<bool>(label_, "is_minimized",
                                   [](const WindowState& w) { return w.minimized; });
}
inline shell::Result<shell::PhysicalSize> FakeWindow::inner_size() {
  // The size comes from the width and height of the attributes the window was built with; it does
  // not reflect any later change.
  return shell_.query_window<shell::PhysicalSize>(label_, "inner_size", [](const WindowState& w) {
    return shell::PhysicalSize{static_cast<uint32_t>(w.attributes.width),
                               static_cast<uint32_t>(w.attributes.height)};
  });
}
inline shell::Result<std::optional<shell::Monitor>> FakeWindow::primary_monitor() {
  // Fails on "<label>.primary_monitor" but otherwise reads monitor_ without checking that the
  // window exists, and adds no log entry.
  if (auto failure = shell_.take_failure(label_ + ".primary_monitor")) return *failure;
  std::lock_guard lock(shell_.mutex_);
  return shell_.monitor_;
}

inline shell::Status FakeHotkeys::register_shortcut(std::string_view combination) {
  const std::string text(combination);
  if (auto failure = shell_.take_failure("hotkey.register " + text)) return *failure;
  {
    std::lock_guard lock(shell_.mutex_);
    // A duplicate returns an error before anything is logged, so the log shows only registrations
    // that succeeded.
    if (shell_.hotkeys_registered_.count(text)) {
      return shell::make_error("HotKey already registered");
    }
    shell_.hotkeys_registered_.insert(text);
  }
  shell_.record("hotkey.register " + text);
  return shell::success();
}
inline shell::Status FakeHotkeys::unregister_shortcut(std::string_view combination) {
  const std::string text(combination);
  if (auto failure = shell_.take_failure("hotkey.unregister " + text)) return *failure;
  {
    std::lock_guard lock(shell_.mutex_);
    // erase returns 0 for a text that was never registered (or was registered with a different
    // spelling), and that case gives the error.
    if (!shell_.hotkeys_registered_.erase(text)) return shell::make_error("HotKey not registered");
  }
  shell_.record("hotkey.unregister " + text);
  return shell::success();
}

inline std::optional<shell::Screen> FakeCapture::screen_at_point(int32_t, int32_t) {
  std::lock_guard lock(shell_.mutex_);
  return shell_.screen_;
}
inline shell::Result<shell::PngBytes> FakeCapture::capture_area(const shell::Screen&, int32_t x,
                                                                int32_t y, uint32_t width,
                                                                uint32_t height) {
  // The failure key is just "capture.area", while the log entry adds the geometry, for example
  // "capture.area 10,20 300x200".
  if (auto failure = shell_.take_failure("capture.area")) return *failure;
  shell_.record("capture.area " + std::to_string(x) + "," + std::to_string(y) + " " +
                std::to_string(width) + "x" + std::to_string(height));
  std::lock_guard lock(shell_.mutex_);
  return shell_.capture_bytes_;
}
inline shell::Result<shell::PngBytes> FakeCapture::capture_screen(const shell::Screen&) {
  if (auto failure = shell_.take_failure("capture.screen")) return *failure;
  shell_.record("capture.screen");
  std::lock_guard lock(shell_.mutex_);
  return shell_.capture_bytes_;
}

inline shell::Result<shell::ScreenPicture> FakeCapture::capture_area_with_copy(
    const shell::Screen& screen, int32_t x, int32_t y, uint32_t width, uint32_t height,
    uint32_t copy_limit) {
  auto png = capture_area(screen, x, y, width, height);
  // A failed capture passes its error on before picture_with_copy runs, so copy_limits() records
  // only limits for captures that succeeded.
  if (!png) return png.error();
  return shell_.picture_with_copy(std::move(png.value()), copy_limit);
}
inline shell::Result<shell::ScreenPicture> FakeCapture::capture_screen_with_copy(
    const shell::Screen& screen, uint32_t copy_limit) {
  auto png = capture_screen(screen);
  if (!png) return png.error();
  return shell_.picture_with_copy(std::move(png.value()), copy_limit);
}

inline shell::Status FakeCapture::freeze(const shell::Screen& screen) {
  // A failed freeze leaves frozen_ and the freeze count unchanged.
  if (auto failure = shell_.take_failure("capture.freeze")) return *failure;
  shell_.record("capture.freeze");
  std::lock_guard lock(shell_.mutex_);
  shell_.frozen_ = screen;
  ++shell_.freezes_;
  return shell::success();
}
inline void FakeCapture::thaw() {
  std::lock_guard lock(shell_.mutex_);
  shell_.frozen_.reset();
}
inline std::size_t FakeCapture::warm_up() {
  std::lock_guard lock(shell_.mutex_);
  // Has no failure hook: every call counts and returns the same size.
  ++shell_.warm_ups_;
  return kWarmUpPictureBytes;
}

}  // namespace fake
