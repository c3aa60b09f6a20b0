#pragma once

// The hop onto the UI thread: jobs posted from any thread to the GTK main loop, calls that
// wait for their answer, and toolkit objects released where they belong. Internal to the
// shell's platform back end.

#include <glib.h>

#include <atomic>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#include "shell/result.hpp"
#include "shell/runtime/callback_guard.hpp"

namespace shell::gtk {

inline constexpr char kLoopNotRunning[] = "the event loop is not running";
inline constexpr char kUiCallFailed[] = "the call on the UI thread failed";

// Calls from other threads that wait for the UI thread. When the loop ends, every one
// still waiting is answered (its job will never run) and new ones are refused.
class PendingCalls {
 public:
  // The call's id, or nothing once closed.
  std::optional<uint64_t> add(std::function<void()> fail);
  void remove(uint64_t id);
  void close();

 private:
  std::mutex mutex_;
  bool closed_ = false;
  uint64_t next_id_ = 0;
  std::map<uint64_t, std::function<void()>> waiting_;
};

class UiThread {
 public:
  // The thread that makes it is the UI thread until bind() names another.
  UiThread() : ui_thread_(std::this_thread::get_id()) {}
  UiThread(const UiThread&) = delete;
  UiThread& operator=(const UiThread&) = delete;

  void bind() { ui_thread_ = std::this_thread::get_id(); }
  // The main loop runs from start() to stop(). After stop(), posted jobs that never ran are
  // dropped, waiting calls are answered and new ones refused.
  void start() { running_ = true; }
  void stop();
  // For the owner's end: first no call may wait any more (waiting ones are answered), then,
  // once no other thread is left, what is still to release is released here.
  void refuse_calls();
  void release_left_over();

  bool on_ui_thread() const { return std::this_thread::get_id() == ui_thread_; }
  bool running() const { return running_; }

  // Runs `job` on the UI thread: at once when called there, otherwise posted without
  // waiting. False when the loop is gone.
  bool post(std::function<void()> job);

  // Hands `object` to `releaser` on the UI thread: at once when called there, otherwise
  // soon, or, once the loop has ended, at release_left_over(). For toolkit objects whose last
  // release does work that belongs to the UI thread.
  void release(GDestroyNotify releaser, gpointer object);

  // Runs `job` on the UI thread and waits for its result. Answers an error when the loop
  // ends before the job ran, or when the job threw.
  template <typename T>
  Result<T> call(std::function<Result<T>()> job) {
    if (on_ui_thread()) return job();
    struct Answer {
      std::promise<Result<T>> promise;
      std::atomic<bool> given{false};
      void give(Result<T> result) {
        if (!given.exchange(true)) promise.set_value(std::move(result));
      }
    };
    auto answer = std::make_shared<Answer>();
    auto future = answer->promise.get_future();
    auto waiting = pending_calls_.add([answer] { answer->give(make_error(kLoopNotRunning)); });
    if (!waiting) return make_error(kLoopNotRunning);
    const bool posted = post([this, answer, id = *waiting, job = std::move(job)] {
      pending_calls_.remove(id);
      Result<T> result = make_error(kUiCallFailed);
      run_guarded("a call on the UI thread", [&] { result = job(); });
      answer->give(std::move(result));
    });
    if (!posted) {
      pending_calls_.remove(*waiting);
      answer->give(make_error(kLoopNotRunning));
    }
    return future.get();
  }

 private:
  void forget_posted(GSource* source);
  void run_late_releases();

  std::thread::id ui_thread_;
  std::atomic<bool> running_{false};
  PendingCalls pending_calls_;
  std::mutex posted_mutex_;
  std::set<GSource*> posted_;  // jobs posted from other threads and not yet run
  bool posted_closed_ = false;
  std::vector<std::pair<GDestroyNotify, gpointer>> late_releases_;  // under posted_mutex_
};

}  // namespace shell::gtk
