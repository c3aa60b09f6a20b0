#include <string>

#include "shell/bridge/bridge_protocol.hpp"
#include "shell/platform/gtk/gtk_app.hpp"
#include "shell/platform/gtk/gtk_file_drop.hpp"
#include "shell/platform/gtk/gtk_first_paint.hpp"
#include "shell/platform/gtk/gtk_screen_copy.hpp"
#include "shell/platform/webkit/webkit_bridge.hpp"

namespace shell::gtk {

namespace {

constexpr char kFirstPageTimer[] = "first page";

gboolean on_delete_event(GtkWidget*, GdkEvent*, gpointer data) {
  auto* window = static_cast<NativeWindow*>(data);
  // A page that listens for its close request decides what happens; otherwise the
  // window closes as usual (also when telling the page failed).
  gboolean handled = FALSE;
  run_guarded("a window's close request", [&] {
    if (window->listened_events.count("window:close-requested")) {
      window_close_requested(*window);
      handled = TRUE;
    }
  });
  return handled;
}

gboolean on_configure_event(GtkWidget* widget, GdkEventConfigure* event, gpointer data) {
  auto* window = static_cast<NativeWindow*>(data);
  const int scale = gtk_widget_get_scale_factor(widget);
  const int width = event->width * scale;
  const int height = event->height * scale;
  run_guarded("a window's resize", [&] { window_resized(*window, width, height); });
  return FALSE;
}

// Minimising keeps the window's size, so no configure event tells the page; the page checks
// for minimising when it hears of a resize, so a change of the minimised state is reported
// as one.
gboolean on_window_state_event(GtkWidget* widget, GdkEventWindowState* event, gpointer data) {
  if (!(event->changed_mask & GDK_WINDOW_STATE_ICONIFIED)) return FALSE;
  auto* window = static_cast<NativeWindow*>(data);
  const int scale = gtk_widget_get_scale_factor(widget);
  int width = 0;
  int height = 0;
  gtk_window_get_size(GTK_WINDOW(widget), &width, &height);
  run_guarded("a window's state change",
              [&] { window_resized(*window, width * scale, height * scale); });
  return FALSE;
}

void on_destroy(GtkWidget*, gpointer data) {
  auto* window = static_cast<NativeWindow*>(data);
  run_guarded("a window's destruction", [&] { window_destroyed(*window); });
}

// Runs before the window's own drawing and its web view's: the copy is what they draw over.
gboolean on_draw_screen_copy(GtkWidget* widget, cairo_t* cr, gpointer data) {
  auto* window = static_cast<NativeWindow*>(data);
  run_guarded("painting the screen copy", [&] { window->app->screen_copy().paint(widget, cr); });
  return FALSE;
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  if (event != WEBKIT_LOAD_FINISHED) return;
  run_guarded("a page load", [data] { static_cast<GtkApp*>(data)->first_page_shown(); });
}

}  // namespace

void detach_native_window(NativeWindow& window) {
  window.alive->store(false);
  if (window.window) g_signal_handlers_disconnect_by_data(window.window, &window);
  if (window.view) {
    // The first page's load handler holds the application; the page-event handlers the record.
    g_signal_handlers_disconnect_by_data(window.view, window.app);
    g_signal_handlers_disconnect_by_data(window.view, &window);
  }
  disconnect_bridge(window);
}

void GtkApp::load_page(NativeWindow& window) {
  if (first_page_pending_ && !window.attributes.visible) {
    deferred_loads_.push_back(window.attributes.label);
    return;
  }
  if (first_page_pending_) {
    // An early window says when its page has painted; any other counts once loaded.
    if (!awaits_first_paint(window)) {
      g_signal_connect(window.view, "load-changed", G_CALLBACK(on_load_changed), this);
    }
    // Whatever happens to those pages, the hidden ones load soon after: one timer for
    // all the windows shown at start (a second one would be lost to the map and outlive us).
    if (!timers_.count(kFirstPageTimer)) {
      timers_[kFirstPageTimer] = g_timeout_add_seconds(
          5,
          [](gpointer self) -> gboolean {
            auto* app = static_cast<GtkApp*>(self);
            run_guarded("a page load", [app] {
              app->timers_.erase(kFirstPageTimer);
              app->first_page_shown();
            });
            return G_SOURCE_REMOVE;
          },
          this);
    }
  }
  const std::string uri = context_.page_names.origin() + window.attributes.route;
  webkit_web_view_load_uri(window.view, uri.c_str());
}

void GtkApp::first_page_shown() {
  if (!first_page_pending_) return;
  first_page_pending_ = false;
  if (hooks_.on_first_page_shown) hooks_.on_first_page_shown(*this);
  auto labels = std::move(deferred_loads_);
  for (const auto& label : labels) {
    if (NativeWindow* window = find_window(label)) load_page(*window);
  }
}

Result<NativeWindow*> GtkApp::create_native_window(const WindowAttributes& attributes) {
  if (attributes.label.empty()) return make_error("a window needs a label");
  if (find_window(attributes.label)) {
    return make_error("a window with the label `" + attributes.label + "` already exists");
  }
  auto native = std::make_unique<NativeWindow>();
  native->app = this;
  native->attributes = attributes;
  GtkWidget* widget = take_early_window(attributes.label);
  if (!widget) widget = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWindow* window = GTK_WINDOW(widget);
  native->window = widget;

  gtk_window_set_title(
      window, attributes.title ? attributes.title->c_str() : context_.product_name.c_str());
  gtk_window_set_decorated(window, attributes.decorations);
  gtk_window_set_resizable(window, attributes.resizable);
  gtk_window_set_keep_above(window, attributes.always_on_top);
  gtk_window_set_keep_below(window, attributes.always_on_bottom);
  gtk_window_set_skip_taskbar_hint(window, attributes.skip_taskbar);
  gtk_window_set_skip_pager_hint(window, attributes.skip_taskbar);
  gtk_window_set_focus_on_map(window, attributes.focused);
  const int width = static_cast<int>(attributes.width);
  const int height = static_cast<int>(attributes.height);
  gtk_window_set_default_size(window, width, height);
  if (attributes.transparent) {
    GdkScreen* screen = gtk_widget_get_screen(widget);
    if (GdkVisual* visual = gdk_screen_get_rgba_visual(screen)) {
      gtk_widget_set_visual(widget, visual);
    }
    gtk_widget_set_app_paintable(widget, TRUE);
  }
  if (attributes.fullscreen) {
    // Without a window manager the fullscreen state is not honoured; cover the monitor
    // ourselves as well.
    GdkDisplay* display = gtk_widget_get_display(widget);
    if (GdkMonitor* monitor = gdk_display_get_primary_monitor(display)) {
      GdkRectangle geometry;
      gdk_monitor_get_geometry(monitor, &geometry);
      gtk_window_move(window, geometry.x, geometry.y);
      gtk_window_set_default_size(window, geometry.width, geometry.height);
    }
    gtk_window_fullscreen(window);
  }

  native->view = create_web_view(*this, *native);
  watch_web_process(*native);
  watch_file_drops(native->view);
  if (!attributes.resizable) {
    gtk_widget_set_size_request(GTK_WIDGET(native->view), width, height);
  }
  gtk_container_add(view_parent(widget), GTK_WIDGET(native->view));
  gtk_widget_show(GTK_WIDGET(native->view));

  NativeWindow* raw = native.get();
  watch_first_paint(*raw);
  g_signal_connect(widget, "delete-event", G_CALLBACK(on_delete_event), raw);
  g_signal_connect(widget, "configure-event", G_CALLBACK(on_configure_event), raw);
  g_signal_connect(widget, "window-state-event", G_CALLBACK(on_window_state_event), raw);
  g_signal_connect(widget, "destroy", G_CALLBACK(on_destroy), raw);
  if (attributes.shows_screen_copy) {
    g_signal_connect(widget, "draw", G_CALLBACK(on_draw_screen_copy), raw);
  }
  windows_.add(std::move(native));

  load_page(*raw);
  if (attributes.visible) {
    gtk_widget_show(widget);
  } else {
    // Realise the hidden window so its page loads and runs in the background.
    gtk_widget_realize(widget);
  }
  return raw;
}

}  // namespace shell::gtk
