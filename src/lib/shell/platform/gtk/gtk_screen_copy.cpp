#include "shell/platform/gtk/gtk_screen_copy.hpp"

#include "shell/platform/gtk/gtk_app.hpp"

// After the project's headers: Xlib's macros (Status, None) would clash with names in them.
// clang-format off
#include <cairo-xlib.h>
#include <gdk/gdkx.h>
// clang-format on
#undef Status  // what follows means the shell's Status

namespace shell::gtk {

GtkScreenCapture::GtkScreenCapture(GtkApp& app, std::unique_ptr<X11ScreenCapture> capture)
    : app_(app), capture_(std::move(capture)) {}

GtkScreenCapture::~GtkScreenCapture() {
  if (surface_) cairo_surface_destroy(surface_);
}

std::optional<Screen> GtkScreenCapture::screen_at_point(int32_t x, int32_t y) {
  return capture_->screen_at_point(x, y);
}

Result<PngBytes> GtkScreenCapture::capture_area(const Screen& screen, int32_t x, int32_t y,
                                                uint32_t width, uint32_t height) {
  return capture_->capture_area(screen, x, y, width, height);
}

Result<PngBytes> GtkScreenCapture::capture_screen(const Screen& screen) {
  return capture_->capture_screen(screen);
}

std::size_t GtkScreenCapture::warm_up() {
  return capture_->warm_up();
}

Status GtkScreenCapture::freeze(const Screen& screen) {
  auto frozen = app_.call<bool>([this, screen]() -> Result<bool> {
    drop_surface();
    if (auto kept = capture_->freeze(screen); !kept) return kept.error();
    if (auto copy = capture_->kept_copy()) {
      GdkDisplay* display = gdk_display_get_default();
      GdkVisual* visual = gdk_screen_get_system_visual(gdk_display_get_default_screen(display));
      surface_ = cairo_xlib_surface_create(
          GDK_DISPLAY_XDISPLAY(display), copy->pixmap, GDK_VISUAL_XVISUAL(visual),
          static_cast<int>(copy->area.width), static_cast<int>(copy->area.height));
      area_ = copy->area;
    }
    redraw_windows();
    return true;
  });
  if (!frozen) return frozen.error();
  return success();
}

void GtkScreenCapture::thaw() {
  if (app_.post([this] {
        drop_surface();
        capture_->thaw();
      })) {
    return;
  }
  capture_->thaw();  // the loop is gone: nothing paints any more
}

void GtkScreenCapture::drop_surface() {
  if (!surface_) return;
  cairo_surface_finish(surface_);
  cairo_surface_destroy(surface_);
  surface_ = nullptr;
  // Whatever the toolkit's connection asked of the pixmap is done before the capture's own
  // connection frees it: a request on a freed pixmap is an X error, fatal to GTK.
  gdk_display_sync(gdk_display_get_default());
}

void GtkScreenCapture::redraw_windows() {
  for (NativeWindow* window : app_.windows()) {
    if (window->attributes.shows_screen_copy) gtk_widget_queue_draw(window->window);
  }
}

void GtkScreenCapture::paint(GtkWidget* widget, cairo_t* cr) {
  if (!surface_) return;
  GdkWindow* window = gtk_widget_get_window(widget);
  if (!window) return;
  int x = 0;
  int y = 0;
  gdk_window_get_origin(window, &x, &y);
  const int scale = gtk_widget_get_scale_factor(widget);
  cairo_save(cr);
  cairo_scale(cr, 1.0 / scale, 1.0 / scale);
  cairo_set_source_surface(cr, surface_, area_.x - x * scale, area_.y - y * scale);
  // In place of whatever the window held: outside the copy it stays clear.
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_restore(cr);
}

}  // namespace shell::gtk
