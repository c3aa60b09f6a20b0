/*
 * Turns requests on a window, known only by its label, into GTK calls on its native window and web
 * view. Setters go through setter(): on the UI thread they run at once, and a missing window is an
 * error. From other threads they are posted without waiting and report success; a window that is
 * gone by the time the job runs is skipped silently. Queries hand a lookup to app_.call and return
 * its result. Sizes and positions cross between GTK's logical pixels and the callers' physical
 * pixels by the integer scale factor of the widget or monitor.
 */
#include "shell/platform/gtk/gtk_window_proxy.hpp"

#include <algorithm>
#include <cmath>

#include "shell/platform/gtk/gtk_app.hpp"

namespace shell::gtk {

namespace {
const char kWindowGone[] = "window not found";

double scale_of(NativeWindow& window) {
  return gtk_widget_get_scale_factor(window.window);
}
}  // namespace

// Each show asks again for fullscreen when the attributes want it, not only at creation.
void native_show(NativeWindow& window) {
  keep_frames(window);
  gtk_widget_show(window.window);
  if (window.attributes.fullscreen) gtk_window_fullscreen(GTK_WINDOW(window.window));
}

void native_hide(NativeWindow& window) {
  window.app->window_will_hide(window);
  // Frames are handed to release_frames_later only when the window was visible at the time of the
  // hide.
  if (gtk_widget_get_visible(window.window)) release_frames_later(window);
  gtk_widget_hide(window.window);
}

void native_focus(NativeWindow& window) {
  gtk_window_present_with_time(GTK_WINDOW(window.window), GDK_CURRENT_TIME);
  gtk_widget_grab_focus(GTK_WIDGET(window.view));
}

void native_unminimize(NativeWindow& window) {
  gtk_window_deiconify(GTK_WINDOW(window.window));
}

// Example: at scale 2, physical (301, 100) becomes lround(150.5) = 151 and 50 logical pixels.
void native_set_position(NativeWindow& window, PhysicalPosition position) {
  // GTK positions are in logical pixels; the caller speaks physical ones.
  double scale = scale_of(window);
  gtk_window_move(GTK_WINDOW(window.window), static_cast<int>(std::lround(position.x / scale)),
                  static_cast<int>(std::lround(position.y / scale)));
}

bool native_is_visible(NativeWindow& window) {
  return gtk_widget_get_visible(window.window);
}

// A window not yet realised has no GdkWindow and reports as not minimised.
bool native_is_minimized(NativeWindow& window) {
  GdkWindow* gdk_window = gtk_widget_get_window(window.window);
  if (!gdk_window) return false;
  return (gdk_window_get_state(gdk_window) & GDK_WINDOW_STATE_ICONIFIED) != 0;
}

std::optional<Monitor> native_primary_monitor(NativeWindow& window) {
  GdkDisplay* display = gtk_widget_get_display(window.window);
  GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
  if (!monitor) return std::nullopt;
  // Every field is multiplied by the monitor's own scale: a 1920x1080 geometry at scale 2 gives a
  // size of 3840x2160.
  const int scale = gdk_monitor_get_scale_factor(monitor);
  GdkRectangle geometry;
  GdkRectangle work;
  gdk_monitor_get_geometry(monitor, &geometry);
  gdk_monitor_get_workarea(monitor, &work);
  Monitor result;
  const char* model = gdk_monitor_get_model(monitor);
  result.name = model ? model : "";
  result.position = {geometry.x * scale, geometry.y * scale};
  result.size = {static_cast<uint32_t>(geometry.width * scale),
                 static_cast<uint32_t>(geometry.height * scale)};
  result.work_position = {work.x * scale, work.y * scale};
  result.work_size = {static_cast<uint32_t>(work.width * scale),
                      static_cast<uint32_t>(work.height * scale)};
  result.scale_factor = scale;
  return result;
}

PhysicalSize native_inner_size(NativeWindow& window) {
  int width = 0;
  int height = 0;
  gtk_window_get_size(GTK_WINDOW(window.window), &width, &height);
  const int scale = gtk_widget_get_scale_factor(window.window);
  // A negative size is clamped to 0 before the cast, so it never wraps to a huge unsigned value.
  return {static_cast<uint32_t>(std::max(0, width * scale)),
          static_cast<uint32_t>(std::max(0, height * scale))};
}

// Without a pointer device nothing happens. Otherwise the move drag starts with the primary button
// at the pointer's current screen position.
void native_start_dragging(NativeWindow& window) {
  GdkDisplay* display = gtk_widget_get_display(window.window);
  GdkSeat* seat = gdk_display_get_default_seat(display);
  GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
  if (!pointer) return;
  int x = 0;
  int y = 0;
  gdk_device_get_position(pointer, nullptr, &x, &y);
  gtk_window_begin_move_drag(GTK_WINDOW(window.window), GDK_BUTTON_PRIMARY, x, y, GDK_CURRENT_TIME);
}

// Only on the UI thread can the setter see whether the window exists. A posted change looks the
// label up again when it runs.
template <typename F>
Status GtkWindowProxy::setter(F change) {
  if (app_.on_ui_thread()) {
    NativeWindow* window = app_.find_window(label_);
    if (!window) return make_error(kWindowGone);
    change(*window);
    return success();
  }
  // The job captures a copy of the label and the app's address, not this proxy, so it does not
  // depend on the proxy still existing when it runs.
  bool posted = app_.post([app = &app_, label = label_, change] {
    if (NativeWindow* window = app->find_window(label)) change(*window);
  });
  if (!posted) return make_error("the event loop is not running");
  return success();
}

Status GtkWindowProxy::show() {
  return setter([](NativeWindow& w) { native_show(w); });
}
Status GtkWindowProxy::hide() {
  return setter([](NativeWindow& w) { native_hide(w); });
}
Status GtkWindowProxy::focus() {
  return setter([](NativeWindow& w) { native_focus(w); });
}
Status GtkWindowProxy::unminimize() {
  return setter([](NativeWindow& w) { native_unminimize(w); });
}
Status GtkWindowProxy::set_position(PhysicalPosition position) {
  return setter([position](NativeWindow& w) { native_set_position(w, position); });
}

// Runs the lookup on the UI thread. A label with no window gives kWindowGone rather than false.
Result<bool> GtkWindowProxy::is_visible() {
  return app_.call<bool>([this]() -> Result<bool> {
    NativeWindow* window = app_.find_window(label_);
    if (!window) return make_error(kWindowGone);
    return native_is_visible(*window);
  });
}

Result<bool> GtkWindowProxy::is_minimized() {
  return app_.call<bool>([this]() -> Result<bool> {
    NativeWindow* window = app_.find_window(label_);
    if (!window) return make_error(kWindowGone);
    return native_is_minimized(*window);
  });
}

Result<PhysicalSize> GtkWindowProxy::inner_size() {
  return app_.call<PhysicalSize>([this]() -> Result<PhysicalSize> {
    NativeWindow* window = app_.find_window(label_);
    if (!window) return make_error(kWindowGone);
    return native_inner_size(*window);
  });
}

// No primary monitor gives an empty optional, which is not an error. Only a missing window is.
Result<std::optional<Monitor>> GtkWindowProxy::primary_monitor() {
  return app_.call<std::optional<Monitor>>([this]() -> Result<std::optional<Monitor>> {
    NativeWindow* window = app_.find_window(label_);
    if (!window) return make_error(kWindowGone);
    return native_primary_monitor(*window);
  });
}

}  // namespace shell::gtk
