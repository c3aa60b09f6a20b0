#include "shell/platform/gtk/gtk_frame_release.hpp"

#include "shell/platform/gtk/gtk_app.hpp"
#include "shell/platform/gtk/gtk_screen_copy.hpp"
#include "shell/platform/webkit/webkit_bridge.hpp"

namespace shell::gtk {

namespace {

// The small frame is drawn in the web process once the view is mapped; the view takes it
// (and lets go of the last full-size one) only when it is drawn itself. A second is enough on
// a busy machine; each draw of a one-pixel view costs next to nothing.
constexpr guint kDrawIntervalMs = 100;
constexpr int kDraws = 10;

// This process uploads each frame it draws to the X server through shared-memory pools of the
// toolkit's cairo connection. A pool is made eight times the size of the upload that needed
// it, rounded up to a power of two: 256 MB for a frame of a 3840 x 2160 view. Later uploads of
// every window land in it too, and the pages they touch stay in memory (shared with the
// server) for as long as it lives; cairo lets a pool go only once it is wholly free, and looks
// only when one of its pictures is dropped. Now that the big frames are gone, a tiny picture
// made and dropped at once has it look.
void release_idle_upload_pools(GtkWidget* toplevel) {
  GdkWindow* gdk_window = gtk_widget_get_window(toplevel);
  if (!gdk_window) return;
  cairo_surface_t* probe =
      gdk_window_create_similar_image_surface(gdk_window, CAIRO_FORMAT_ARGB32, 64, 64, 1);
  if (probe) cairo_surface_destroy(probe);
}

// The capture keeps a picture's size of memory, shared with the X server, for the next
// capture: an overlay hidden this long marks a pause in the captures. Off the UI thread, as
// it waits for any capture still running.
void release_capture_memory(GtkApp& app) {
  app.runtime().spawn([&app] { app.screen_copy().release_kept(); });
}

gboolean draw_small_frame(gpointer data) {
  auto* window = static_cast<NativeWindow*>(data);
  FrameRelease& release = window->frame_release;
  GtkWidget* view = GTK_WIDGET(window->view);
  run_guarded("taking a hidden view's small frame", [&] {
    cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_t* cr = cairo_create(target);
    gtk_widget_draw(view, cr);
    cairo_destroy(cr);
    cairo_surface_destroy(target);
  });
  if (--release.draws_left > 0) return G_SOURCE_CONTINUE;
  release.source = 0;
  gtk_widget_unmap(view);
  // The buffers the web process freed may stay in its allocator's arenas until it trims them.
  release_page_memory(*window);
  release_idle_upload_pools(window->window);
  if (window->attributes.shows_screen_copy) release_capture_memory(*window->app);
  return G_SOURCE_REMOVE;
}

gboolean shrink_view(gpointer data) {
  auto* window = static_cast<NativeWindow*>(data);
  FrameRelease& release = window->frame_release;
  release.source = 0;
  GtkWidget* view = GTK_WIDGET(window->view);
  if (gtk_widget_get_visible(window->window) || !gtk_widget_get_visible(view)) {
    return G_SOURCE_REMOVE;
  }
  // One pixel high at its width: the page keeps its layout across (laid out narrower, the
  // layer of the overlay's hint came back cut short at the width it had then).
  GtkAllocation small = {0, 0, gtk_widget_get_allocated_width(view), 1};
  gtk_widget_size_allocate(view, &small);
  release.shrunk = true;
  // Its window stays unmapped: the view's own window is mapped inside it, off the screen.
  gtk_widget_map(view);
  release.draws_left = kDraws;
  release.source = g_timeout_add(kDrawIntervalMs, draw_small_frame, window);
  return G_SOURCE_REMOVE;
}

}  // namespace

void release_frames_later(NativeWindow& window) {
  keep_frames(window);
  const uint32_t delay = window.attributes.frees_frames_after_hidden_ms;
  if (!delay || !window.view) return;
  window.frame_release.source = g_timeout_add(delay, shrink_view, &window);
}

void stop_frame_release(NativeWindow& window) {
  FrameRelease& release = window.frame_release;
  if (release.source) g_source_remove(release.source);
  release.source = 0;
  release.draws_left = 0;
}

void keep_frames(NativeWindow& window) {
  stop_frame_release(window);
  FrameRelease& release = window.frame_release;
  if (!release.shrunk) return;
  release.shrunk = false;
  if (window.view) gtk_widget_queue_resize(GTK_WIDGET(window.view));
}

}  // namespace shell::gtk
