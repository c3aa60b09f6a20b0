#pragma once

#include <webkit2/webkit2.h>

namespace shell::gtk {

class GtkApp;
struct NativeWindow;

// Creates the web view of a window with its own content manager (so a message tells
// which window sent it), the bridge script and the navigation guard.
WebKitWebView* create_web_view(GtkApp& app, NativeWindow& window);

// Window events that the shell reports to the window's own page.
void window_close_requested(NativeWindow& window);
void window_resized(NativeWindow& window, int width, int height);
void window_destroyed(NativeWindow& window);
// Asks the window's own page to run the release the web-process extension gives it: a full
// collection of the process's JavaScript heap, then its allocator trimmed.
void release_page_memory(NativeWindow& window);
// Stops the window's page calls from reaching the window record (WebKit answers them
// itself from then on).
void disconnect_bridge(NativeWindow& window);

}  // namespace shell::gtk
