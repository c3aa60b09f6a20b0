#include "shell/platform/gtk/gtk_app.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "shell/bridge/bridge_protocol.hpp"
#include "shell/page_assets.hpp"
#include "shell/permissions.hpp"
#include "shell/platform/gtk/gtk_first_paint.hpp"
#include "shell/platform/gtk/gtk_single_instance.hpp"
#include "shell/platform/gtk/gtk_test_control.hpp"
#include "shell/platform/gtk/gtk_web_process_watch.hpp"
#include "shell/platform/gtk/gtk_window_proxy.hpp"
#include "shell/platform/platform_tray.hpp"
#include "shell/platform/webkit/webkit_page_events.hpp"
#include "shell/platform/x11/x11_capture.hpp"
#include "shell/platform/x11/x11_hotkeys.hpp"

namespace shell {
namespace gtk {

namespace {

// True when GL is drawn in software: no GPU render node, or software GL asked for.
bool gl_is_software() {
  const char* forced = g_getenv("LIBGL_ALWAYS_SOFTWARE");
  if (forced && *forced && std::strcmp(forced, "0") != 0) return true;
  GDir* nodes = g_dir_open("/dev/dri", 0, nullptr);
  if (!nodes) return true;
  bool render_node = false;
  while (const char* name = g_dir_read_name(nodes)) {
    if (g_str_has_prefix(name, "renderD")) render_node = true;
  }
  g_dir_close(nodes);
  return !render_node;
}

// The web processes inherit this. Where GL is software, page content is drawn faster with the
// CPU: through software GL, a page's first frame of text and shapes came hundreds of
// milliseconds later. Layers (3D transforms, animations) still go through the GL compositor.
// A value set by the user is kept.
void choose_page_painting() {
  if (gl_is_software()) g_setenv("WEBKIT_SKIA_ENABLE_CPU_RENDERING", "1", FALSE);
}

}  // namespace

GtkApp::GtkApp(std::shared_ptr<ManagedState> state, std::vector<Extension> extensions,
               SetupStep setup, InvokeHandler invoke_handler, RunContext context)
    : state_(std::move(state)),
      extensions_(std::move(extensions)),
      setup_(std::move(setup)),
      invoke_handler_(std::move(invoke_handler)),
      context_(std::move(context)),
      runtime_(std::make_unique<Runtime>()),
      ui_thread_(std::this_thread::get_id()) {}

std::optional<uint64_t> PendingCalls::add(std::function<void()> fail) {
  std::lock_guard lock(mutex_);
  if (closed_) return std::nullopt;
  const uint64_t id = ++next_id_;
  waiting_.emplace(id, std::move(fail));
  return id;
}

void PendingCalls::remove(uint64_t id) {
  std::lock_guard lock(mutex_);
  waiting_.erase(id);
}

void PendingCalls::close() {
  std::map<uint64_t, std::function<void()>> left;
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
    left.swap(waiting_);
  }
  for (auto& [id, fail] : left) fail();
}

GtkApp::~GtkApp() {
  // No thread of ours may outlive what it uses: the hotkey threads first (their handler
  // may start tasks), then the task and blocking pools. Calls into the loop fail by now.
  pending_calls_.close();
  hotkeys_.reset();
  runtime_->shutdown();
  // No other thread is left to hand anything over.
  run_late_releases();
  // The widgets outlive this object (GTK tears them down, if at all, at exit): none of
  // their handlers may still reach a window record.
  for (auto& [label, window] : windows_) cut_off_window(*window);
  // Nor may a timer of ours fire in a later loop on this context.
  for (auto& [name, timer] : timers_) g_source_remove(timer);
  // Nor may the page server of views left behind reach it.
  if (page_server_link_) page_server_link_->app = nullptr;
  if (loop_) g_main_loop_unref(loop_);
}

Result<int> GtkApp::run() {
  // Before anything opens: a second start hands over to the running one and ends.
  if (hooks_.on_second_start) {
    auto role =
        claim_single_instance(context_.identifier, [this] { hooks_.on_second_start(*this); });
    if (role == InstanceRole::handed_over) return 0;
    if (role == InstanceRole::refused) return 1;
  }
  choose_page_painting();
  if (!gtk_init_check(nullptr, nullptr)) return make_error("failed to initialise GTK");
  ui_thread_ = std::this_thread::get_id();
  show_first_window();
  setup_web_context();
  register_builtin_operations();
  start_test_control(*this);
  screen_capture_ = make_x11_screen_capture();
  loop_ = g_main_loop_new(nullptr, FALSE);
  loop_running_ = true;
  g_idle_add_full(
      G_PRIORITY_HIGH,
      [](gpointer self) -> gboolean {
        auto* app = static_cast<GtkApp*>(self);
        if (!run_guarded("start-up", [app] { app->start(); })) app->fatal("start-up failed");
        return G_SOURCE_REMOVE;
      },
      this, nullptr);
  g_main_loop_run(loop_);
  loop_running_ = false;
  // Jobs posted but not run will never run now: their callers get an answer.
  drop_posted_jobs();
  pending_calls_.close();
  return exit_code_.load();
}

void GtkApp::show_first_window() {
  for (const auto& attributes : context_.windows) {
    if (!attributes.visible || attributes.transparent || attributes.fullscreen) continue;
    CharPtr colours(g_build_filename(g_get_user_cache_dir(), context_.identifier.c_str(),
                                     "window-colours", nullptr));
    show_window_early(attributes, context_.product_name, colours.get());
    return;
  }
}

void GtkApp::fatal(const std::string& message) {
  std::fprintf(stderr, "error while running %s application: %s\n", product_name().c_str(),
               message.c_str());
  std::fflush(stderr);
  std::_Exit(101);
}

void GtkApp::start() {
  if (!context_.default_icon_rgba.empty()) {
    auto size = static_cast<int>(context_.default_icon_size);
    auto* bytes = g_bytes_new(context_.default_icon_rgba.data(), context_.default_icon_rgba.size());
    ObjectPtr<GdkPixbuf> icon(
        gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, size, size, size * 4));
    g_bytes_unref(bytes);
    gtk_window_set_default_icon(icon.get());
  }
  for (const auto& attributes : context_.windows) {
    auto created = create_native_window(attributes);
    if (!created)
      fatal("failed to create window `" + attributes.label + "`: " + created.error_text());
  }
  ShortcutHandler shortcut_handler;
  for (auto& extension : extensions_) {
    if (extension.hotkeys) shortcut_handler = extension.hotkeys->handler;
  }
  hotkeys_ = make_x11_hotkey_service(*this, shortcut_handler);
  for (auto& extension : extensions_) {
    if (extension.hotkeys) {
      for (const auto& shortcut : extension.hotkeys->shortcuts) {
        if (auto registered = hotkeys_->register_shortcut(shortcut); !registered) {
          fatal("failed to register shortcut " + shortcut + ": " + registered.error_text());
        }
      }
    }
    if (extension.setup) {
      if (auto ready = extension.setup(*this); !ready) {
        fatal("failed to set up extension " + extension.name + ": " + ready.error_text());
      }
    }
  }
  if (setup_) {
    if (auto done = setup_(*this); !done) fatal("setup failed: " + done.error_text());
  }
}

namespace {

struct PostedJob {
  GtkApp* app;
  GSource* source;
  std::function<void()> job;
};

}  // namespace

bool GtkApp::post(std::function<void()> job) {
  if (!loop_running_) return false;
  if (on_ui_thread()) {
    job();
    return true;
  }
  GSource* source = g_idle_source_new();
  g_source_set_priority(source, G_PRIORITY_DEFAULT);
  g_source_set_callback(
      source,
      [](gpointer data) -> gboolean {
        run_guarded("a job on the UI thread", static_cast<PostedJob*>(data)->job);
        return G_SOURCE_REMOVE;
      },
      new PostedJob{this, source, std::move(job)},
      [](gpointer data) {
        auto* posted = static_cast<PostedJob*>(data);
        posted->app->forget_posted(posted->source);
        delete posted;
      });
  bool open = false;
  {
    std::lock_guard lock(posted_mutex_);
    open = !posted_closed_;
    if (open) posted_.insert(source);
  }
  if (!open) {
    g_source_unref(source);  // frees the job unrun
    return false;
  }
  g_source_attach(source, nullptr);
  g_source_unref(source);  // the context holds it until it has run or is destroyed
  return true;
}

void GtkApp::release_on_ui_thread(GDestroyNotify release, gpointer object) {
  if (on_ui_thread()) {
    release(object);
    return;
  }
  {
    std::lock_guard lock(posted_mutex_);
    late_releases_.emplace_back(release, object);
  }
  // Refused once the loop has ended: the destructor releases what is left.
  post([this] { run_late_releases(); });
}

void GtkApp::run_late_releases() {
  std::vector<std::pair<GDestroyNotify, gpointer>> due;
  {
    std::lock_guard lock(posted_mutex_);
    due.swap(late_releases_);
  }
  for (auto& [release, object] : due) release(object);
}

void GtkApp::warm_up_capture() {
  ScreenCapture* capture = screen_capture_.get();
  runtime_->spawn([this, capture] {
    const std::size_t size = capture->warm_up();
    if (size == 0) return;
    warm_up_memory_files(size);
    (void)post([this, size] {
      picture_size_guess_ = size;
      for (auto* window : windows()) warm_up_page_events(*window);
    });
  });
}

void GtkApp::warm_up_page_events(NativeWindow& window) {
  // Pictures go to pages that listen; the others never pay for the memory.
  if (picture_size_guess_ == 0 || window.page_events_warm || !window.page_events_ready ||
      window.listened_events.empty() || !is_own_page(window)) {
    return;
  }
  window.page_events_warm = true;
  send_data_url_warm_up(window, picture_size_guess_);
}

void GtkApp::forget_posted(GSource* source) {
  std::lock_guard lock(posted_mutex_);
  posted_.erase(source);
}

void GtkApp::drop_posted_jobs() {
  std::set<GSource*> left;
  {
    std::lock_guard lock(posted_mutex_);
    posted_closed_ = true;
    left.swap(posted_);
    for (GSource* source : left) g_source_ref(source);
  }
  // Destroying a source frees its job without running it; no later loop on this context
  // may run a job of an application that is gone.
  for (GSource* source : left) {
    g_source_destroy(source);
    g_source_unref(source);
  }
}

NativeWindow* GtkApp::find_window(std::string_view label) {
  auto found = windows_.find(label);
  return found == windows_.end() ? nullptr : found->second.get();
}

std::vector<NativeWindow*> GtkApp::windows() {
  std::vector<NativeWindow*> all;
  for (auto& [label, window] : windows_) all.push_back(window.get());
  return all;
}

void GtkApp::cut_off_window(NativeWindow& window) {
  if (web_process_watch_) web_process_watch_->unwatch(window);
  detach_native_window(window);
}

void GtkApp::forget_window(NativeWindow* window) {
  cut_off_window(*window);
  auto found = windows_.find(window->attributes.label);
  if (found != windows_.end() && found->second.get() == window) windows_.erase(found);
  // The framework's default: the application ends when its last window is gone.
  if (windows_.empty() && loop_running_) request_exit(0);
}

std::shared_ptr<Window> GtkApp::get_window(std::string_view label) {
  auto exists = call<bool>([this, wanted = std::string(label)]() -> Result<bool> {
    return find_window(wanted) != nullptr;
  });
  if (!exists || !exists.value()) return nullptr;
  return std::make_shared<GtkWindowProxy>(*this, std::string(label));
}

Result<std::shared_ptr<Window>> GtkApp::build_window(const WindowAttributes& attributes) {
  auto built = call<bool>([this, attributes]() -> Result<bool> {
    auto created = create_native_window(attributes);
    if (!created) return created.error();
    return true;
  });
  if (!built) return built.error();
  return std::shared_ptr<Window>(std::make_shared<GtkWindowProxy>(*this, attributes.label));
}

Status GtkApp::emit_event(std::string_view event, const nlohmann::json& payload) {
  // The payload text is built once, off the UI thread, and handed to every page as a
  // string argument: no script source is made from it.
  std::shared_ptr<const std::string> text = std::make_shared<std::string>(json_text(payload));
  bool posted = post([this, name = std::string(event), text] {
    for (auto* window : windows()) deliver_to_window(*window, name, text);
  });
  if (!posted) return make_error("the event loop is not running");
  return success();
}

Status GtkApp::emit_event_with_data_url(std::string_view event, nlohmann::json payload,
                                        const std::string& key, const DataUrl& url) {
  // Pages with the extension get the text with the member null and the bytes beside it;
  // the text with the whole URL is made only for a page without it.
  payload[key] = nullptr;
  auto text = std::make_shared<const std::string>(json_text(payload));
  bool posted = post([this, name = std::string(event), text, key, url] {
    std::unique_ptr<DataUrlEvent> prepared;
    bool prepared_once = false;
    std::shared_ptr<const std::string> spelled_out;
    for (auto* window : windows()) {
      if (!window->listened_events.count(name) || !is_own_page(*window)) continue;
      if (window->page_events_ready && !prepared_once) {
        prepared = make_data_url_event(name.c_str(), *text, key, url);
        prepared_once = true;
      }
      if (window->page_events_ready && prepared && send_data_url_event(*window, *prepared)) {
        continue;
      }
      if (!spelled_out) {
        nlohmann::json whole = nlohmann::json::parse(*text);
        whole[key] = url.text();
        spelled_out = std::make_shared<const std::string>(json_text(whole));
      }
      deliver_to_window(*window, name, spelled_out);
    }
  });
  if (!posted) return make_error("the event loop is not running");
  return success();
}

std::string GtkApp::store_payload(std::shared_ptr<const std::string> payload_text) {
  std::string path = kStoredPayloadPrefix + std::to_string(++next_payload_);
  stored_payloads_[path] = std::move(payload_text);
  // A page that never fetches (it was reloaded or closed) must not keep the payload alive.
  const guint timer = g_timeout_add_seconds_full(
      G_PRIORITY_DEFAULT, 60,
      [](gpointer data) -> gboolean {
        auto* entry = static_cast<std::pair<GtkApp*, std::string>*>(data);
        run_guarded("dropping an event payload", [entry] {
          entry->first->stored_payloads_.erase(entry->second);
          entry->first->timers_.erase(entry->second);
        });
        return G_SOURCE_REMOVE;
      },
      new std::pair<GtkApp*, std::string>(this, path),
      [](gpointer data) { delete static_cast<std::pair<GtkApp*, std::string>*>(data); });
  timers_[path] = timer;
  return path;
}

std::shared_ptr<const std::string> GtkApp::take_payload(std::string_view path) {
  auto found = stored_payloads_.find(path);
  if (found == stored_payloads_.end()) return nullptr;
  auto payload = std::move(found->second);
  stored_payloads_.erase(found);
  return payload;
}

void GtkApp::request_exit(int code) {
  exit_code_ = code;
  bool posted = post([this] {
    if (loop_) g_main_loop_quit(loop_);
  });
  if (!posted) std::_Exit(code);
}

Status GtkApp::build_tray(const TraySpec& spec, TrayMenuHandler on_menu, TrayIconHandler on_icon) {
  auto built = call<bool>([&]() -> Result<bool> {
    auto tray = build_platform_tray(*this, spec, std::move(on_menu), std::move(on_icon));
    if (!tray) return tray.error();
    return true;
  });
  if (!built) return built.error();
  return success();
}

HotkeyService& GtkApp::hotkeys() {
  return *hotkeys_;
}

ScreenCapture& GtkApp::screen_capture() {
  return *screen_capture_;
}

}  // namespace gtk

Error AppBuilder::run(RunContext context) {
  Result<int> code = make_error("the application did not run");
  {
    gtk::GtkApp app(state_, std::move(extensions_), std::move(setup_), std::move(invoke_handler_),
                    std::move(context));
    app.set_hooks(std::move(hooks_));
    code = app.run();
  }  // the application's threads are joined here, before the exit's static destructors run
  if (!code) return code.error();
  std::exit(code.value());
}

}  // namespace shell
