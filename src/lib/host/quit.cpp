/*
 * request_quit asks the main page and arms a timed fallback; quit_now marks the quit as ending
 * under the shared mutex, wakes that waiter and exits.
 */
#include "host/quit.hpp"

#include <mutex>
#include <nlohmann/json.hpp>

#include "host/background_state.hpp"

namespace host {

void request_quit(shell::AppHandle& app, std::chrono::milliseconds wait) {
  QuitWait& quit = app.state<BackgroundState>().quit;
  {
    std::lock_guard lock(quit.mutex);
    // Once a quit is asked or ending, later calls return here.
    if (quit.asked || quit.ending) return;
    quit.asked = true;
  }
  if (!app.get_window(kMainLabel) || !app.emit_event(kQuitRequestedEvent, nullptr)) {
    return quit_now(app);
  }
  app.runtime().spawn([&app, &quit, wait] {
    std::unique_lock lock(quit.mutex);
    // True when quit_now ran within `wait`; otherwise this task exits itself.
    if (quit.ended.wait_for(lock, wait, [&quit] { return quit.ending; })) return;
    lock.unlock();
    quit_now(app);
  });
}

void quit_now(shell::AppHandle& app) {
  QuitWait& quit = app.state<BackgroundState>().quit;
  {
    std::lock_guard lock(quit.mutex);
    quit.ending = true;
  }
  quit.ended.notify_all();
  app.request_exit(0);
}

}  // namespace host
