#pragma once

#include <webkit2/webkit2.h>

#include "shell/platform/gtk/gtk_app.hpp"

namespace shell::gtk {

// Saves every download of the context into the user's download folder under a free name
// ("a (1).png" beside an existing "a.png"), cut to what the file system takes. A failed
// download is reported on standard error and to its page as the event "download-failed"
// with the name the page asked for; `link` reaches the application (none once it ended).
void watch_downloads(WebKitWebContext* context, GtkApp::PageServerLink* link);

}  // namespace shell::gtk
