#include "shell/platform/gtk/gtk_window.hpp"

#include <string>

#include "shell/bridge/bridge_protocol.hpp"
#include "shell/platform/gtk/gtk_file_drop.hpp"
#include "shell/platform/gtk/gtk_first_paint.hpp"
#include "shell/platform/gtk/gtk_screen_copy.hpp"
#include "shell/platform/webkit/webkit_bridge.hpp"

namespace shell::gtk {

namespace {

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

Result<NativeWindow*> create_native_window(GtkApp& app, const WindowAttributes& attributes) {
  if (attributes.label.empty()) return make_error("a window needs a label");
  if (app.find_window(attributes.label)) {
    return make_error("a window with the label `" + attributes.label + "` already exists");
  }
  auto native = std::make_unique<NativeWindow>();
  native->app = &app;
  native->attributes = attributes;
  GtkWidget* widget = take_early_window(attributes.label);
  if (!widget) widget = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWindow* window = GTK_WINDOW(widget);
  native->window = widget;

  gtk_window_set_title(window,
                       attributes.title ? attributes.title->c_str() : app.product_name().c_str());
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

  native->view = create_web_view(app, *native);
  app.watch_web_process(*native);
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
  app.add_window(std::move(native));

  app.load_page(*raw);
  if (attributes.visible) {
    gtk_widget_show(widget);
  } else {
    // Realise the hidden window so its page loads and runs in the background.
    gtk_widget_realize(widget);
  }
  return raw;
}

}  // namespace shell::gtk
