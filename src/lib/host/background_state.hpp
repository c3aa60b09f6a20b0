#pragma once

#include <atomic>
#include <mutex>
#include <optional>
#include <string>

namespace host {

// The background shortcut's text as the page sent it, and the lock one whole change of it
// holds.
struct ShortcutSlot {
  std::mutex mutex;
  std::optional<std::string> text;
};

// Process-wide application state shared between the UI thread, the task threads and
// the hotkey watcher. Every access to the two flags is a sequentially consistent
// exchange: the old value of the very exchange that sets `capturing` decides whether a
// capture is already under way.
struct BackgroundState {
  ShortcutSlot current_shortcut;
  std::atomic<bool> main_was_visible{false};
  std::atomic<bool> capturing{false};
};

inline constexpr char kMainLabel[] = "main";
inline constexpr char kCaptureLabel[] = "capture";
inline constexpr char kFloatingLabel[] = "floating";

}  // namespace host
