#pragma once

// The application's screen capture: the X11 capture, with the screen copy it keeps shown by
// the windows that ask for it (`shows_screen_copy`). The copy stays on the X server and
// costs no transfer of pixels: a window of the copy's depth over the copied screen gets it
// as its X background (the server paints it, the window draws straight over it, without a
// buffer of its own); any other window paints it under what it draws.

#include <gtk/gtk.h>

#include <memory>
#include <vector>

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
  Result<ScreenPicture> capture_area_with_copy(const Screen& screen, int32_t x, int32_t y,
                                               uint32_t width, uint32_t height,
                                               uint32_t copy_limit) override;
  Result<ScreenPicture> capture_screen_with_copy(const Screen& screen,
                                                 uint32_t copy_limit) override;
  std::size_t warm_up() override;
  void release_kept() override;
  // Both on the UI thread (a call from elsewhere waits for it, or is posted): the windows'
  // painting and the copy's life are ordered with the windows' shows and hides.
  Status freeze(const Screen& screen) override;
  void thaw() override;

  // UI thread: puts the copy, if one is kept, under what `widget` (a toplevel) draws next.
  void paint(GtkWidget* widget, cairo_t* cr);

 private:
  void drop_surface();
  void show_copy(GtkWidget* widget);
  bool shows_as_background(GtkWidget* widget) const;
  void restore_background(GtkWidget* widget, cairo_t* cr);

  GtkApp& app_;
  std::unique_ptr<X11ScreenCapture> capture_;
  cairo_surface_t* surface_ = nullptr;  // the copy's pixmap on the toolkit's connection
  Screen area_;
  int copy_depth_ = 0;
  unsigned long pixmap_ = 0;             // the copy's, while surface_ is kept
  std::vector<GtkWidget*> backgrounds_;  // windows that have the copy as their background
  std::vector<GtkWidget*> fresh_;        // of those, the ones not drawn since they were mapped
};

}  // namespace shell::gtk
