#include "shell/platform/gtk/gtk_screen_copy.hpp"

#include <algorithm>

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

Result<ScreenPicture> GtkScreenCapture::capture_area_with_copy(const Screen& screen, int32_t x,
                                                               int32_t y, uint32_t width,
                                                               uint32_t height,
                                                               uint32_t copy_limit) {
  return capture_->capture_area_with_copy(screen, x, y, width, height, copy_limit);
}

Result<ScreenPicture> GtkScreenCapture::capture_screen_with_copy(const Screen& screen,
                                                                 uint32_t copy_limit) {
  return capture_->capture_screen_with_copy(screen, copy_limit);
}

std::size_t GtkScreenCapture::warm_up() {
  return capture_->warm_up();
}

void GtkScreenCapture::release_kept() {
  capture_->release_kept();
}

Status GtkScreenCapture::freeze(const Screen& screen) {
  auto frozen = app_.call<bool>([this, screen]() -> Result<bool> {
    drop_surface();
    if (auto kept = capture_->freeze(screen); !kept) return kept.error();
    if (auto copy = capture_->kept_copy()) {
      GdkDisplay* display = gdk_display_get_default();
      GdkScreen* gdk_screen = gdk_display_get_default_screen(display);
      GdkVisual* visual = copy->depth == 32 ? gdk_screen_get_rgba_visual(gdk_screen) : nullptr;
      if (!visual) visual = gdk_screen_get_system_visual(gdk_screen);
      surface_ = cairo_xlib_surface_create(
          GDK_DISPLAY_XDISPLAY(display), copy->pixmap, GDK_VISUAL_XVISUAL(visual),
          static_cast<int>(copy->area.width), static_cast<int>(copy->area.height));
      area_ = copy->area;
      copy_depth_ = copy->depth;
      pixmap_ = copy->pixmap;
    }
    for (NativeWindow* window : app_.windows()) {
      if (window->attributes.shows_screen_copy) show_copy(window->window);
    }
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

void GtkScreenCapture::show_copy(GtkWidget* widget) {
  GdkWindow* window = gtk_widget_get_window(widget);
  if (!window || !surface_) {
    gtk_widget_queue_draw(widget);
    return;
  }
  // The X background lies at the window's origin: the window must sit on the copied screen,
  // be as deep as the copy and draw no background of its own.
  int x = 0;
  int y = 0;
  gdk_window_get_origin(window, &x, &y);
  const int scale = gdk_window_get_scale_factor(window);
  if (gtk_widget_get_app_paintable(widget) &&
      gdk_visual_get_depth(gdk_window_get_visual(window)) == copy_depth_ && x * scale == area_.x &&
      y * scale == area_.y) {
    XSetWindowBackgroundPixmap(GDK_WINDOW_XDISPLAY(window), GDK_WINDOW_XID(window), pixmap_);
    // Drawn straight onto the window, over what the server shows there: no full-window
    // buffer for each frame.
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gtk_widget_set_double_buffered(widget, FALSE);
    G_GNUC_END_IGNORE_DEPRECATIONS
    backgrounds_.push_back(widget);
    if (gtk_widget_get_mapped(widget)) {
      gdk_window_invalidate_rect(window, nullptr, TRUE);
    } else {
      // Mapped later, it shows the copy all over from the server's own painting: its first
      // frame need not ask for it again.
      fresh_.push_back(widget);
    }
    return;
  }
  gtk_widget_queue_draw(widget);
}

bool GtkScreenCapture::shows_as_background(GtkWidget* widget) const {
  for (GtkWidget* shown : backgrounds_) {
    if (shown == widget) return true;
  }
  return false;
}

void GtkScreenCapture::drop_surface() {
  if (!surface_) return;
  for (NativeWindow* native : app_.windows()) {
    if (!shows_as_background(native->window)) continue;
    if (GdkWindow* window = gtk_widget_get_window(native->window)) {
      XSetWindowBackgroundPixmap(GDK_WINDOW_XDISPLAY(window), GDK_WINDOW_XID(window), None);
    }
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gtk_widget_set_double_buffered(native->window, TRUE);
    G_GNUC_END_IGNORE_DEPRECATIONS
  }
  backgrounds_.clear();
  fresh_.clear();
  cairo_surface_finish(surface_);
  cairo_surface_destroy(surface_);
  surface_ = nullptr;
  pixmap_ = 0;
  // Whatever the toolkit's connection asked of the pixmap is done before the capture's own
  // connection frees it: a request on a freed pixmap is an X error, fatal to GTK.
  gdk_display_sync(gdk_display_get_default());
}

// A window drawn without a buffer keeps what it showed: where it draws again, the server
// first puts the copy back, so what the page drew there before (a selection's old frame)
// goes. The requests go on GDK's connection, so they come before the page's drawing.
void GtkScreenCapture::restore_background(GtkWidget* widget, cairo_t* cr) {
  GdkWindow* window = gtk_widget_get_window(widget);
  if (!window) return;
  const int scale = gdk_window_get_scale_factor(window);
  cairo_region_t* region = nullptr;
  if (GdkEvent* event = gtk_get_current_event()) {
    if (event->type == GDK_EXPOSE && event->expose.window == window && event->expose.region) {
      region = cairo_region_copy(event->expose.region);
    }
    gdk_event_free(event);
  }
  if (region) {
    // Only the part asked for is drawn again, by the page as well.
    gdk_cairo_region(cr, region);
    cairo_clip(cr);
  } else {
    double x1 = 0;
    double y1 = 0;
    double x2 = 0;
    double y2 = 0;
    cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
    const cairo_rectangle_int_t extents{static_cast<int>(x1), static_cast<int>(y1),
                                        static_cast<int>(x2 - x1 + 0.999),
                                        static_cast<int>(y2 - y1 + 0.999)};
    region = cairo_region_create_rectangle(&extents);
  }
  if (auto fresh = std::find(fresh_.begin(), fresh_.end(), widget); fresh != fresh_.end()) {
    fresh_.erase(fresh);
    cairo_region_destroy(region);
    return;
  }
  cairo_surface_flush(cairo_get_target(cr));
  Display* display = GDK_WINDOW_XDISPLAY(window);
  const ::Window xid = GDK_WINDOW_XID(window);
  const int count = cairo_region_num_rectangles(region);
  for (int i = 0; i < count; ++i) {
    cairo_rectangle_int_t rect;
    cairo_region_get_rectangle(region, i, &rect);
    if (rect.width <= 0 || rect.height <= 0) continue;
    XClearArea(display, xid, rect.x * scale, rect.y * scale,
               static_cast<unsigned>(rect.width * scale),
               static_cast<unsigned>(rect.height * scale), False);
  }
  cairo_region_destroy(region);
}

void GtkScreenCapture::paint(GtkWidget* widget, cairo_t* cr) {
  if (!surface_) return;
  if (shows_as_background(widget)) {
    restore_background(widget, cr);
    return;
  }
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
