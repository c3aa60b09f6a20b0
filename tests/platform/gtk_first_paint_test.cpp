// The window shown at start-up, before any web view exists: another X client (the user's
// screen) sees it in its page's stored colour while the UI thread has not run its loop
// once, so a start that is busy setting up the web context shows no other colour.

// gtest and the project's headers before Xlib's, whose macros (None, Status, Bool)
// would clash with names in them.
#include "shell/platform/gtk/gtk_first_paint.hpp"

#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <array>
#include <optional>
#include <ostream>
#include <string>

// clang-format off
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <gdk/gdkx.h>
// clang-format on

namespace {

struct Rgb {
  unsigned red, green, blue;
  bool operator==(const Rgb&) const = default;
};

void PrintTo(const Rgb& colour, std::ostream* out) {
  *out << "rgb(" << colour.red << ", " << colour.green << ", " << colour.blue << ")";
}

// The pixel in the middle of `window`, read over a connection of its own.
std::optional<Rgb> pixel_seen_by_another_client(::Window window, int width, int height) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return std::nullopt;
  std::optional<Rgb> seen;
  if (XImage* image = XGetImage(display, window, width / 2, height / 2, 1, 1, AllPlanes, ZPixmap)) {
    const unsigned long pixel = XGetPixel(image, 0, 0);
    seen = Rgb{static_cast<unsigned>((pixel & image->red_mask) >> 16),
               static_cast<unsigned>((pixel & image->green_mask) >> 8),
               static_cast<unsigned>(pixel & image->blue_mask)};
    XDestroyImage(image);
  }
  XCloseDisplay(display);
  return seen;
}

TEST(EarlyWindow, IsInItsStoredColourOnScreenBeforeTheLoopRuns) {
  ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "no X display";
  struct Case {
    const char* name;
    std::optional<std::string> stored;
    Rgb expected;
  };
  const std::array cases = {
      Case{"the dark theme's background", "rgb(24, 24, 27)", {24, 24, 27}},
      Case{"the light theme's background", "rgb(250, 250, 249)", {250, 250, 249}},
      Case{"a colour with alpha, drawn opaque", "rgba(9, 9, 11, 0.5)", {9, 9, 11}},
      Case{"nothing stored yet: a web view's white", std::nullopt, {255, 255, 255}},
      Case{"a stored text that is no colour", "not a colour", {255, 255, 255}},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    char pattern[] = "/tmp/lumacrest-first-paint-test.XXXXXX";
    const char* folder = ::mkdtemp(pattern);
    ASSERT_NE(folder, nullptr);
    const std::string file = std::string(folder) + "/main";
    if (test.stored) {
      ASSERT_TRUE(g_file_set_contents(file.c_str(), test.stored->c_str(), -1, nullptr));
    }
    shell::WindowAttributes attributes;
    attributes.label = "main";
    attributes.width = 240;
    attributes.height = 160;

    shell::gtk::show_window_early(attributes, "FirstPaintTest", folder);
    // Only the requests already sent have reached the server; no GTK frame has been drawn.
    gdk_display_sync(gdk_display_get_default());
    GtkWidget* toplevel = shell::gtk::take_early_window("main");
    ASSERT_NE(toplevel, nullptr);
    const ::Window xid = gdk_x11_window_get_xid(gtk_widget_get_window(toplevel));
    EXPECT_EQ(pixel_seen_by_another_client(xid, 240, 160), test.expected);

    gtk_widget_destroy(toplevel);
    g_remove(file.c_str());
    g_rmdir(folder);
  }
}

}  // namespace
