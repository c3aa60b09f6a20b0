#include "shell/platform/gtk/gtk_page_loads.hpp"

#include "shell/platform/gtk/gtk_app.hpp"
#include "shell/platform/gtk/gtk_first_paint.hpp"

namespace shell::gtk {

namespace {

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  if (event != WEBKIT_LOAD_FINISHED) return;
  run_guarded("a page load", [data] { static_cast<GtkApp*>(data)->first_page_shown(); });
}

}  // namespace

PageLoads::PageLoads(GtkApp& app) : app_(app) {}

PageLoads::~PageLoads() {
  // The timer must not fire in a later loop on this context.
  if (timer_) g_source_remove(timer_);
}

void PageLoads::load(NativeWindow& window) {
  if (first_page_pending_ && !window.attributes.visible) {
    deferred_.push_back(window.attributes.label);
    return;
  }
  if (first_page_pending_) {
    // An early window says when its page has painted; any other counts once loaded. The
    // handler holds the application, as detach_native_window expects.
    if (!awaits_first_paint(window)) {
      g_signal_connect(window.view, "load-changed", G_CALLBACK(on_load_changed), &app_);
    }
    // Whatever happens to those pages, the hidden ones load soon after: one timer for
    // all the windows shown at start.
    if (!timer_) {
      timer_ = g_timeout_add_seconds(
          5,
          [](gpointer self) -> gboolean {
            auto* loads = static_cast<PageLoads*>(self);
            run_guarded("a page load", [loads] {
              loads->timer_ = 0;
              loads->first_page_shown();
            });
            return G_SOURCE_REMOVE;
          },
          this);
    }
  }
  const std::string uri = app_.context().page_names.origin() + window.attributes.route;
  webkit_web_view_load_uri(window.view, uri.c_str());
}

void PageLoads::first_page_shown() {
  if (!first_page_pending_) return;
  first_page_pending_ = false;
  auto labels = std::move(deferred_);
  for (const auto& label : labels) {
    if (NativeWindow* window = app_.find_window(label)) load(*window);
  }
}

}  // namespace shell::gtk
