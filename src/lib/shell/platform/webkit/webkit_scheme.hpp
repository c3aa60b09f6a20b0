#pragma once

// The web context all windows share (one local storage, one persistent data folder) and the
// in-process page server behind the application's own scheme. Internal to the shell's
// platform back end; UI thread.

#include <webkit2/webkit2.h>

#include "shell/platform/gtk/gtk_app.hpp"

namespace shell::gtk {

// The context for the application `context` describes, its page server reaching the
// application through `link`; the context owns the link and frees it when it goes.
ObjectPtr<WebKitWebContext> make_web_context(const RunContext& context,
                                             GtkApp::PageServerLink* link);

}  // namespace shell::gtk
