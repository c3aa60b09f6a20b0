#pragma once

// Pictures dragged onto a page from another program. WebKitGTK gives the page's drop
// event the files' URIs but no File objects, and the page cannot read local files, so the
// shell remembers the files of each native drop on a view and serves the page the picture
// of that drop at a fixed address of the app's scheme. Only a file that was part of the
// drop is ever read, and each drop is served once. Internal to the shell's platform back
// end; UI thread.

#include <webkit2/webkit2.h>

#include "shell/pages/page_server.hpp"
#include "shell/result.hpp"

namespace shell::gtk {

inline constexpr char kDroppedPicturePath[] = "/__lumacrest/dropped-picture";

// Follows the native drops on a new window's view.
void watch_file_drops(WebKitWebView* view);

// The answer to the view's request for kDroppedPicturePath: the first file of the last
// native drop on the view, when it is a picture. Takes the drop.
Result<ServedAsset> take_dropped_picture(WebKitWebView* view);

}  // namespace shell::gtk
