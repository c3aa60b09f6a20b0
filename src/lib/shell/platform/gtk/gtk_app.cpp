#include "shell/platform/gtk/gtk_app.hpp"

#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "shell/bridge/bridge_protocol.hpp"
#include "shell/page_assets.hpp"
#include "shell/permissions.hpp"
#include "shell/platform/gtk/gtk_first_paint.hpp"
#include "shell/platform/gtk/gtk_operations.hpp"
#include "shell/platform/gtk/gtk_screen_copy.hpp"
#include "shell/platform/gtk/gtk_single_instance.hpp"
#include "shell/platform/gtk/gtk_test_control.hpp"
#include "shell/platform/gtk/gtk_web_process_watch.hpp"
#include "shell/platform/gtk/gtk_window.hpp"
#include "shell/platform/gtk/gtk_window_proxy.hpp"
#include "shell/platform/platform_tray.hpp"
#include "shell/platform/webkit/webkit_page_events.hpp"
#include "shell/platform/webkit/webkit_scheme.hpp"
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

// The web processes inherit this too (the C allocator reads it when a process starts); this
// process, whose allocator has started already, is given the same thresholds directly. By
// default the allocator raises its threshold for mapping a block of its own to the size of the
// largest block freed, up to 32 MiB, and trims only above twice that: after a few pictures, the
// software GL's textures and the pictures' pixels (megabytes each) are carved out of the threads'
// heaps, and what they free stays there, hundreds of megabytes that malloc_trim does not reach
// (free space at a heap's end). Fixed thresholds give such blocks back to the system when they
// are freed: in the page's process, in the one that keeps its database (which is handed the
// stored lists), and here, where the task threads make each picture's PNG and data-URL copies.
// A value set by the user is kept.
void limit_allocator_caching() {
  constexpr int threshold = 1 << 20;
  if (!g_getenv("MALLOC_MMAP_THRESHOLD_")) mallopt(M_MMAP_THRESHOLD, threshold);
  if (!g_getenv("MALLOC_TRIM_THRESHOLD_")) mallopt(M_TRIM_THRESHOLD, threshold);
  g_setenv("MALLOC_MMAP_THRESHOLD_", "1048576", FALSE);
  g_setenv("MALLOC_TRIM_THRESHOLD_", "1048576", FALSE);
}

}  // namespace

GtkApp::GtkApp(std::shared_ptr<ManagedState> state, std::vector<Extension> extensions,
               SetupStep setup, InvokeHandler invoke_handler, RunContext context)
    : state_(std::move(state)),
      extensions_(std::move(extensions)),
      setup_(std::move(setup)),
      invoke_handler_(std::move(invoke_handler)),
      context_(std::move(context)),
      runtime_(std::make_unique<Runtime>()) {}

GtkApp::~GtkApp() {
  // No thread of ours may outlive what it uses: the hotkey threads first (their handler
  // may start tasks), then the task and blocking pools. Calls into the loop fail by now.
  ui_.refuse_calls();
  hotkeys_.reset();
  runtime_->shutdown();
  // No other thread is left to hand anything over.
  ui_.release_left_over();
  // The widgets outlive this object (GTK tears them down, if at all, at exit): none of
  // their handlers may still reach a window record.
  for (NativeWindow* window : windows_.all()) cut_off_window(*window);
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
  limit_allocator_caching();
  if (!gtk_init_check(nullptr, nullptr)) return make_error("failed to initialise GTK");
  ui_.bind();
  show_first_window();
  setup_web_context();
  operations_ = std::make_unique<FrameworkOperations>(*this, extensions_);
  start_test_control(*this);
  screen_capture_ = std::make_unique<GtkScreenCapture>(*this, make_x11_screen_capture());
  loop_ = g_main_loop_new(nullptr, FALSE);
  ui_.start();
  g_idle_add_full(
      G_PRIORITY_HIGH,
      [](gpointer self) -> gboolean {
        auto* app = static_cast<GtkApp*>(self);
        if (!run_guarded("start-up", [app] { app->start(); })) app->fatal("start-up failed");
        return G_SOURCE_REMOVE;
      },
      this, nullptr);
  g_main_loop_run(loop_);
  ui_.stop();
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

void GtkApp::setup_web_context() {
  page_server_link_ = new PageServerLink{this};
  web_context_ = make_web_context(context_, page_server_link_);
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
    auto created = create_native_window(*this, attributes);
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

void GtkApp::expect_pictures(std::size_t bytes) {
  events_.expect_pictures(bytes);
}

void GtkApp::watch_web_process(NativeWindow& window) {
  if (!web_process_watch_) web_process_watch_ = std::make_unique<WebProcessWatch>(*this);
  web_process_watch_->watch(window);
}

void GtkApp::handle_page_call(NativeWindow& window, std::string message_text, ReplyChannel reply) {
  auto call = parse_bridge_message(message_text);
  if (!call) {
    reply.fail(call.error_text());
    return;
  }
  CommandRequest request;
  request.name = std::move(call.value().command);
  request.args = std::move(call.value().args);
  request.window_label = window.attributes.label;
  request.app = this;
  request.reply = reply;
  try {
    if (split_operation(request.name)) {
      operations_->dispatch(window, std::move(request));
      return;
    }
    const std::string name = request.name;
    if (!invoke_handler_ || !invoke_handler_(std::move(request))) {
      reply.fail(command_not_found_text(name));
    }
  } catch (const std::exception& e) {
    reply.fail(std::string("command failed: ") + e.what());
  } catch (...) {
    reply.fail("command failed");
  }
}

void GtkApp::cut_off_window(NativeWindow& window) {
  stop_frame_release(window);
  if (web_process_watch_) web_process_watch_->unwatch(window);
  detach_native_window(window);
}

void GtkApp::forget_window(NativeWindow* window) {
  cut_off_window(*window);
  windows_.remove(window);
  // The framework's default: the application ends when its last window is gone.
  if (windows_.empty() && loop_running()) request_exit(0);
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
    auto created = create_native_window(*this, attributes);
    if (!created) return created.error();
    return true;
  });
  if (!built) return built.error();
  return std::shared_ptr<Window>(std::make_shared<GtkWindowProxy>(*this, attributes.label));
}

Status GtkApp::emit_event(std::string_view event, const nlohmann::json& payload) {
  return events_.emit(event, payload);
}

Status GtkApp::emit_event_with_data_url(std::string_view event, nlohmann::json payload,
                                        const std::string& key, const DataUrl& url) {
  return events_.emit_with_data_url(event, std::move(payload), key, url);
}

Status GtkApp::emit_event_with_bytes(std::string_view event, nlohmann::json payload,
                                     const std::string& key, std::vector<uint8_t> bytes) {
  return events_.emit_with_bytes(event, payload, key, std::move(bytes));
}

Status GtkApp::settle_hidden_windows() {
  auto settled = call<bool>([this]() -> Result<bool> {
    hidden_windows_.settle();
    return true;
  });
  if (!settled) return settled.error();
  return success();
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
