#pragma once

#include <atomic>
#include <condition_variable>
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

// A quit that waits for the main page to write what it still holds (see quit.hpp).
struct QuitWait {
  std::mutex mutex;
  std::condition_variable ended;
  bool asked = false;   // the main page was asked to quit
  bool ending = false;  // the exit was requested
};

// Process-wide application state shared between the UI thread, the task threads and
// the hotkey watcher. Every access to the two flags is a sequentially consistent
// exchange: the old value of the very exchange that sets `capturing` decides whether a
// capture is already under way.
struct BackgroundState {
  ShortcutSlot current_shortcut;
  std::atomic<bool> main_was_visible{false};
  std::atomic<bool> capturing{false};
  // The capture's first-use costs were paid (see warm_up_capture).
  std::atomic<bool> capture_warmed{false};
  QuitWait quit;
};

inline constexpr char kMainLabel[] = "main";
inline constexpr char kCaptureLabel[] = "capture";
inline constexpr char kFloatingLabel[] = "floating";

}  // namespace host
