#pragma once

#include <atomic>
#include <mutex>
#include <optional>
#include <string>

namespace host {

// A mutex that remembers when a holder ended abnormally (threw) while holding it, so
// the next locker learns that the guarded value may be half-changed.
template <typename T>
class PoisonableMutex {
 public:
  class Guard {
   public:
    explicit Guard(PoisonableMutex& owner)
        : owner_(owner), lock_(owner.mutex_), poisoned_(owner.poisoned_) {}
    ~Guard() {
      if (std::uncaught_exceptions() > entry_exceptions_) owner_.poisoned_ = true;
    }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

    // True when an earlier holder ended abnormally: the value may be half-changed.
    bool poisoned() const { return poisoned_; }
    T& value() { return owner_.value_; }

   private:
    PoisonableMutex& owner_;
    std::unique_lock<std::mutex> lock_;
    bool poisoned_;
    int entry_exceptions_ = std::uncaught_exceptions();
  };

  Guard lock() { return Guard(*this); }

 private:
  std::mutex mutex_;
  bool poisoned_ = false;
  T value_{};
};

// Process-wide application state shared between the UI thread, the task threads and
// the hotkey watcher. Every access to the two flags is a sequentially consistent
// exchange: the old value of the very exchange that sets `capturing` decides whether a
// capture is already under way.
struct BackgroundState {
  PoisonableMutex<std::optional<std::string>> current_shortcut;
  std::atomic<bool> main_was_visible{false};
  std::atomic<bool> capturing{false};
};

inline constexpr char kMainLabel[] = "main";
inline constexpr char kCaptureLabel[] = "capture";
inline constexpr char kFloatingLabel[] = "floating";

}  // namespace host
