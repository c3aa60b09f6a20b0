#pragma once

// A native window with its web view: made for a window's attributes, and cut off from
// its record before the record goes. Internal to the shell's platform back end; UI thread.

#include "shell/platform/gtk/gtk_app.hpp"

namespace shell::gtk {

// Makes the toplevel (or takes the one shown early under that label) and its web view,
// registers the record with the application and loads its page (see PageLoads).
Result<NativeWindow*> create_native_window(GtkApp& app, const WindowAttributes& attributes);

// Cuts every signal handler that holds the record's address (the window's widget and its
// page bridge) and drops the replies still on their way to its page. Before the record
// is freed: GTK and WebKit may still emit on those objects afterwards.
void detach_native_window(NativeWindow& window);

}  // namespace shell::gtk
