#pragma once

// The GTK/WebKitGTK implementation of the application handle. Internal to the shell's
// platform back end.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>

#include "shell/app_builder.hpp"
#include "shell/app_handle.hpp"
#include "shell/platform/gtk/gtk_handles.hpp"
#include "shell/runtime/callback_guard.hpp"

namespace shell::gtk {

// One native window with its web view. Lives on the UI thread only.
class GtkApp;
class WebProcessWatch;

struct NativeWindow {
  GtkApp* app = nullptr;
  WindowAttributes attributes;
  GtkWidget* window = nullptr;  // owned by GTK (destroyed with the toplevel)
  WebKitWebView* view = nullptr;
  ObjectPtr<WebKitUserContentManager> content_manager;
  std::set<std::string> listened_events;
  // The page's web process has the shell's extension: events go to it as messages.
  bool page_events_ready = false;
  // Its page has been told the size of the pictures to come.
  bool page_events_warm = false;
  // Shared with replies still in flight, so a reply to a window that is gone is dropped.
  std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>>(true);
};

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

// Cuts every signal handler that holds the record's address (the window's widget and its
// page bridge) and drops the replies still on their way to its page. Before the record
// is freed: GTK and WebKit may still emit on those objects afterwards.
void detach_native_window(NativeWindow& window);

// Event payloads from this size on are fetched by the page rather than passed to it.
inline constexpr std::size_t kStoredPayloadBytes = 256 * 1024;
inline constexpr char kStoredPayloadPrefix[] = "/__lumacrest/event-payload/";

class GtkApp final : public AppHandle {
 public:
  GtkApp(std::shared_ptr<ManagedState> state, std::vector<Extension> extensions, SetupStep setup,
         InvokeHandler invoke_handler, RunContext context);
  ~GtkApp() override;

  // Runs the event loop until an exit is requested; returns the exit code.
  Result<int> run();
  void set_hooks(AppHooks hooks) { hooks_ = std::move(hooks); }
  const AppHooks& hooks() const { return hooks_; }

  // --- AppHandle ---
  std::shared_ptr<Window> get_window(std::string_view label) override;
  Result<std::shared_ptr<Window>> build_window(const WindowAttributes& attributes) override;
  Status emit_event(std::string_view event, const nlohmann::json& payload) override;
  Status emit_event_with_data_url(std::string_view event, nlohmann::json payload,
                                  const std::string& key, const DataUrl& url) override;
  void request_exit(int code) override;
  Status build_tray(const TraySpec& spec, TrayMenuHandler on_menu,
                    TrayIconHandler on_icon) override;
  ManagedState& managed_state() override { return *state_; }
  Runtime& runtime() override { return *runtime_; }
  HotkeyService& hotkeys() override;
  ScreenCapture& screen_capture() override;

  // --- UI thread plumbing (any thread) ---
  bool on_ui_thread() const { return std::this_thread::get_id() == ui_thread_; }
  bool loop_running() const { return loop_running_; }
  // Runs `job` on the UI thread: at once when called there, otherwise posted without
  // waiting. False when the loop is gone.
  bool post(std::function<void()> job);
  void forget_posted(GSource* source);
  // Hands `object` to `release` on the UI thread: at once when called there, otherwise
  // soon, or, once the loop has ended, when this object goes (its threads joined by then).
  // For toolkit objects whose last release does work that belongs to the UI thread.
  void release_on_ui_thread(GDestroyNotify release, gpointer object);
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

  // --- UI thread only ---
  NativeWindow* find_window(std::string_view label);
  std::vector<NativeWindow*> windows();
  Result<NativeWindow*> create_native_window(const WindowAttributes& attributes);
  void forget_window(NativeWindow* window);
  // Hidden windows load their pages once the first shown page is on screen (its first frame
  // drawn, or loaded when it has no early window), so they do not compete with it at start-up.
  void load_page(NativeWindow& window);
  void first_page_shown();
  // Loads the window's page again when the web process ends without being asked to.
  void watch_web_process(NativeWindow& window);
  // Off the UI thread, once the first page is on screen: the capture's first-use costs,
  // then the pages' (see warm_up_page_events).
  void warm_up_capture();
  // Readies a listening page for pictures of the warm-up's size, once per web process.
  void warm_up_page_events(NativeWindow& window);
  void deliver_to_window(NativeWindow& window, std::string_view event,
                         const std::shared_ptr<const std::string>& payload_text);
  // Large event payloads wait here until the page fetches them (once per delivery).
  std::string store_payload(std::shared_ptr<const std::string> payload_text);
  std::shared_ptr<const std::string> take_payload(std::string_view path);
  void handle_page_call(NativeWindow& window, std::string message_text, ReplyChannel reply);
  WebKitWebContext* web_context() const { return web_context_.get(); }
  // What the web context's page server reaches the application through: the context and
  // its views may outlive this object, and then the server answers with an error.
  struct PageServerLink {
    GtkApp* app;
  };
  const RunContext& context() const { return context_; }
  const std::string& product_name() const { return context_.product_name; }

 private:
  void start();  // when the loop starts: windows of the configuration, extensions, setup
  void setup_web_context();
  // Before anything else: the first visible window on screen in its page's colour.
  void show_first_window();
  void register_builtin_operations();
  void fatal(const std::string& message);
  void drop_posted_jobs();
  // Before a window record goes: no handler of its widgets or view may reach it or us.
  void cut_off_window(NativeWindow& window);
  void run_late_releases();
  bool dispatch_framework_operation(NativeWindow& window, CommandRequest request);

  std::shared_ptr<ManagedState> state_;
  std::vector<Extension> extensions_;
  SetupStep setup_;
  InvokeHandler invoke_handler_;
  RunContext context_;

  PendingCalls pending_calls_;
  std::mutex posted_mutex_;
  std::set<GSource*> posted_;  // jobs posted from other threads and not yet run
  bool posted_closed_ = false;
  std::vector<std::pair<GDestroyNotify, gpointer>> late_releases_;  // under posted_mutex_
  std::unique_ptr<Runtime> runtime_;
  std::unique_ptr<HotkeyService> hotkeys_;
  std::unique_ptr<ScreenCapture> screen_capture_;
  std::map<std::string, OperationHandler> operations_;

  std::thread::id ui_thread_;
  GMainLoop* loop_ = nullptr;
  std::atomic<bool> loop_running_{false};
  std::atomic<int> exit_code_{0};
  ObjectPtr<WebKitWebContext> web_context_;
  PageServerLink* page_server_link_ = nullptr;  // owned by the web context
  std::map<std::string, std::unique_ptr<NativeWindow>, std::less<>> windows_;
  bool first_page_pending_ = true;
  std::size_t picture_size_guess_ = 0;  // bytes of the warm-up picture, once taken
  std::vector<std::string> deferred_loads_;
  std::map<std::string, std::shared_ptr<const std::string>, std::less<>> stored_payloads_;
  uint64_t next_payload_ = 0;
  AppHooks hooks_;
  std::unique_ptr<WebProcessWatch> web_process_watch_;
  // Timers still to fire, by what they are for (a stored payload's path, or the wait for
  // the first page): removed when the application goes.
  std::map<std::string, guint, std::less<>> timers_;
};

}  // namespace shell::gtk
