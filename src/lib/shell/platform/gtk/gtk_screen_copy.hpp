#pragma once

// The application's screen capture: the X11 capture, with the screen copy it keeps shown by
// the windows that ask for it (`shows_screen_copy`). The copy stays on the X server; the
// windows paint it from there, so showing it costs no transfer of pixels.

#include <gtk/gtk.h>

#include <memory>

#include "shell/platform/x11/x11_capture.hpp"

namespace shell::gtk {

class GtkApp;

class GtkScreenCapture final : public ScreenCapture {
 public:
  GtkScreenCapture(GtkApp& app, std::unique_ptr<X11ScreenCapture> capture);
  ~GtkScreenCapture() override;

  std::optional<Screen> screen_at_point(int32_t x, int32_t y) override;
  Result<PngBytes> capture_area(const Screen& screen, int32_t x, int32_t y, uint32_t width,
                                uint32_t height) override;
  Result<PngBytes> capture_screen(const Screen& screen) override;
  std::size_t warm_up() override;
  // Both on the UI thread (a call from elsewhere waits for it, or is posted): the windows'
  // painting and the copy's life are ordered with the windows' shows and hides.
  Status freeze(const Screen& screen) override;
  void thaw() override;

  // UI thread: paints the copy, if one is kept, under what `widget` (a toplevel) draws.
  void paint(GtkWidget* widget, cairo_t* cr);

 private:
  void drop_surface();
  void redraw_windows();

  GtkApp& app_;
  std::unique_ptr<X11ScreenCapture> capture_;
  cairo_surface_t* surface_ = nullptr;  // the copy's pixmap on the toolkit's connection
  Screen area_;
};

}  // namespace shell::gtk
