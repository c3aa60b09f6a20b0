#pragma once

// The GTK/WebKitGTK implementation of the application handle. Internal to the shell's
// platform back end.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "shell/app_builder.hpp"
#include "shell/app_handle.hpp"
#include "shell/platform/gtk/gtk_frame_release.hpp"
#include "shell/platform/gtk/gtk_handles.hpp"
#include "shell/platform/gtk/gtk_hidden_windows.hpp"
#include "shell/platform/gtk/gtk_page_events.hpp"
#include "shell/platform/gtk/gtk_page_loads.hpp"
#include "shell/platform/gtk/gtk_ui_thread.hpp"
#include "shell/platform/gtk/gtk_window_registry.hpp"
#include "shell/runtime/callback_guard.hpp"

namespace shell::gtk {

class FrameworkOperations;
class GtkApp;
class GtkScreenCapture;
class WebProcessWatch;

// One native window with its web view. Lives on the UI thread only.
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
  // What a hidden window's page gives back, and when.
  FrameRelease frame_release;
  // Shared with replies still in flight, so a reply to a window that is gone is dropped.
  std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>>(true);
};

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
  Status emit_event_with_bytes(std::string_view event, nlohmann::json payload,
                               const std::string& key, std::vector<uint8_t> bytes) override;
  void expect_pictures(std::size_t bytes) override;
  Status settle_hidden_windows() override;
  void request_exit(int code) override;
  Status build_tray(const TraySpec& spec, TrayMenuHandler on_menu,
                    TrayIconHandler on_icon) override;
  ManagedState& managed_state() override { return *state_; }
  Runtime& runtime() override { return *runtime_; }
  HotkeyService& hotkeys() override;
  ScreenCapture& screen_capture() override;
  GtkScreenCapture& screen_copy() { return *screen_capture_; }

  // --- UI thread plumbing (any thread): see UiThread ---
  bool on_ui_thread() const { return ui_.on_ui_thread(); }
  bool loop_running() const { return ui_.running(); }
  bool post(std::function<void()> job) { return ui_.post(std::move(job)); }
  void release_on_ui_thread(GDestroyNotify release, gpointer object) {
    ui_.release(release, object);
  }
  template <typename T>
  Result<T> call(std::function<Result<T>()> job) {
    return ui_.call<T>(std::move(job));
  }

  // --- UI thread only ---
  NativeWindow* find_window(std::string_view label) { return windows_.find(label); }
  std::vector<NativeWindow*> windows() { return windows_.all(); }
  // Takes a new window's record (its label is free); see create_native_window.
  NativeWindow* add_window(std::unique_ptr<NativeWindow> window) {
    return windows_.add(std::move(window));
  }
  void forget_window(NativeWindow* window);
  // Just before a window is hidden: its way off the screen is watched (settle_hidden_windows).
  void window_will_hide(NativeWindow& window) { hidden_windows_.will_hide(window.window); }
  // See PageLoads.
  void load_page(NativeWindow& window) { page_loads_.load(window); }
  void first_page_shown() { page_loads_.first_page_shown(); }
  // Loads the window's page again when the web process ends without being asked to.
  void watch_web_process(NativeWindow& window);
  PageEvents& page_events() { return events_; }
  void warm_up_page_events(NativeWindow& window) { events_.warm_up(window); }
  std::shared_ptr<const std::string> take_payload(std::string_view path) {
    return events_.take_payload(path);
  }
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
  void fatal(const std::string& message);
  // Before a window record goes: no handler of its widgets or view may reach it or us.
  void cut_off_window(NativeWindow& window);

  std::shared_ptr<ManagedState> state_;
  std::vector<Extension> extensions_;
  SetupStep setup_;
  InvokeHandler invoke_handler_;
  RunContext context_;

  UiThread ui_;
  std::unique_ptr<Runtime> runtime_;
  std::unique_ptr<HotkeyService> hotkeys_;
  std::unique_ptr<GtkScreenCapture> screen_capture_;
  HiddenWindows hidden_windows_;
  std::unique_ptr<FrameworkOperations> operations_;

  GMainLoop* loop_ = nullptr;
  std::atomic<int> exit_code_{0};
  ObjectPtr<WebKitWebContext> web_context_;
  PageServerLink* page_server_link_ = nullptr;  // owned by the web context
  WindowRegistry windows_;
  PageLoads page_loads_{*this};
  PageEvents events_{*this};
  AppHooks hooks_;
  std::unique_ptr<WebProcessWatch> web_process_watch_;
};

}  // namespace shell::gtk
