#include "shell/platform/gtk/gtk_hidden_windows.hpp"

#include "shell/runtime/callback_guard.hpp"

// After the project's headers: Xlib's macros (Status, None) would clash with names in them.
// clang-format off
#include <gdk/gdkx.h>
#include <glib-unix.h>
// clang-format on

namespace shell::gtk {

namespace {
// Long enough for a compositing manager's frame on a busy machine; a window whose area is
// never drawn again in full (part of it lay under another window) costs this much.
constexpr std::chrono::milliseconds kLimit(500);
}  // namespace

HiddenWindows::HiddenWindows() : watch_(kLimit) {}

HiddenWindows::~HiddenWindows() {
  if (source_) g_source_remove(source_);
}

void HiddenWindows::will_hide(GtkWidget* toplevel) {
  if (!gtk_widget_get_mapped(toplevel)) return;
  GdkWindow* window = gtk_widget_get_window(toplevel);
  if (!window || !GDK_IS_X11_WINDOW(window)) return;
  watch_.will_hide(GDK_WINDOW_XID(window));
  // Its reports are taken as they come, so none gather while no capture waits for them.
  if (!source_ && watch_.connection() >= 0) {
    source_ = g_unix_fd_add(
        watch_.connection(), G_IO_IN,
        [](gint, GIOCondition, gpointer self) -> gboolean {
          run_guarded("the hidden windows' reports",
                      [self] { static_cast<HiddenWindows*>(self)->watch_.drain(); });
          return G_SOURCE_CONTINUE;
        },
        this);
  }
}

void HiddenWindows::settle() {
  // The toolkit's unmaps are on their way to the X server before anything waits for them.
  gdk_display_flush(gdk_display_get_default());
  watch_.wait();
}

}  // namespace shell::gtk
