/*
 * Creates the GTK windows that each hold a WebKit view and routes their window signals to the
 * shell's window handlers. While the first page is pending, a hidden window only queues its label.
 * A finished load of a visible window's page, or a five-second timeout, ends that state in
 * first_page_loaded, which then loads the queued windows that still exist. Windows are owned by
 * windows_ under their label, and the signal handlers receive the raw NativeWindow pointer.
 */
#include <string>

#include "bridge_protocol.hpp"
#include "gtk_app.hpp"
#include "gtk_file_drop.hpp"
#include "webkit_bridge.hpp"

namespace shell::gtk {

namespace {

constexpr char kOrigin[] = "lumacrest://localhost";

gboolean on_delete_event(GtkWidget*, GdkEvent*, gpointer data) {
  auto* window = static_cast<NativeWindow*>(data);
  // A page that listens for its close request decides what happens; otherwise the
  // window closes as usual.
  if (window->listened_events.count("window:close-requested")) {
    window_close_requested(*window);
    // TRUE stops GTK's default handling, so the window stays open until the page's handler acts.
    return TRUE;
  }
  return FALSE;
}

gboolean on_configure_event(GtkWidget* widget, GdkEventConfigure* event, gpointer data) {
  auto* window = static_cast<NativeWindow*>(data);
  // Event sizes are in logical pixels; scaling gives device pixels, e.g. 800x600 at scale 2
  // reports 1600x1200.
  const int scale = gtk_widget_get_scale_factor(widget);
  const int width = event->width * scale;
  const int height = event->height * scale;
  window_resized(*window, width, height);
  // FALSE lets GTK carry on with its own handling of the resize.
  return FALSE;
}

void on_destroy(GtkWidget*, gpointer data) {
  auto* window = static_cast<NativeWindow*>(data);
  window_destroyed(*window);
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  // Every finished load of a watched view lands here, but first_page_loaded ignores all calls
  // after the first.
  if (event == WEBKIT_LOAD_FINISHED) static_cast<GtkApp*>(data)->first_page_loaded();
}

}  // namespace

void GtkApp::load_page(NativeWindow& window) {
  // Applies only before the first page is done; after that every window loads at once.
  if (first_page_pending_ && !window.attributes.visible) {
    deferred_loads_.push_back(window.attributes.label);
    return;
  }
  if (first_page_pending_) {
    g_signal_connect(window.view, "load-changed", G_CALLBACK(on_load_changed), this);
    // Whatever happens to that page, the hidden ones load soon after.
    g_timeout_add_seconds(
        5,
        [](gpointer self) -> gboolean {
          static_cast<GtkApp*>(self)->first_page_loaded();
          return G_SOURCE_REMOVE;
        },
        this);
  }
  const std::string uri = std::string(kOrigin) + window.attributes.route;
  webkit_web_view_load_uri(window.view, uri.c_str());
}

void GtkApp::first_page_loaded() {
  if (!first_page_pending_) return;
  first_page_pending_ = false;
  // Because the flag is already cleared, load_page now loads these windows instead of queueing
  // them again; labels whose window is gone by now are skipped.
  auto labels = std::move(deferred_loads_);
  for (const auto& label : labels) {
    if (NativeWindow* window = find_window(label)) load_page(*window);
  }
}

Result<NativeWindow*> GtkApp::create_native_window(const WindowAttributes& attributes) {
  // Labels are the windows_ key, so an empty or repeated label is refused before any widget is
  // made.
  if (attributes.label.empty()) return make_error("a window needs a label");
  if (find_window(attributes.label)) {
    return make_error("a window with the label `" + attributes.label + "` already exists");
  }
  auto native = std::make_unique<NativeWindow>();
  native->app = this;
  native->attributes = attributes;
  GtkWidget* widget = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWindow* window = GTK_WINDOW(widget);
  native->window = widget;

  gtk_window_set_title(
      window, attributes.title ? attributes.title->c_str() : context_.product_name.c_str());
  gtk_window_set_decorated(window, attributes.decorations);
  gtk_window_set_resizable(window, attributes.resizable);
  gtk_window_set_keep_above(window, attributes.always_on_top);
  gtk_window_set_keep_below(window, attributes.always_on_bottom);
  gtk_window_set_skip_taskbar_hint(window, attributes.skip_taskbar);
  // The skip_taskbar attribute drives both the taskbar hint and the pager hint.
  gtk_window_set_skip_pager_hint(window, attributes.skip_taskbar);
  gtk_window_set_focus_on_map(window, attributes.focused);
  // Fractional sizes are truncated toward zero.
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
    // Pins the view's minimum to the requested size, so a non-resizable window cannot shrink below
    // it.
    gtk_widget_set_size_request(GTK_WIDGET(native->view), width, height);
  }
  gtk_container_add(GTK_CONTAINER(widget), GTK_WIDGET(native->view));
  gtk_widget_show(GTK_WIDGET(native->view));

  NativeWindow* raw = native.get();
  g_signal_connect(widget, "delete-event", G_CALLBACK(on_delete_event), raw);
  g_signal_connect(widget, "configure-event", G_CALLBACK(on_configure_event), raw);
  g_signal_connect(widget, "destroy", G_CALLBACK(on_destroy), raw);
  // The map takes ownership; raw stays valid for the signal handlers as long as the entry lives.
  windows_.emplace(attributes.label, std::move(native));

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
