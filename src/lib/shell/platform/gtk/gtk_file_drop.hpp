#pragma once

// Pictures dragged onto a page from another program. WebKitGTK gives the page's drop
// event the files' URIs but no File objects, and the page cannot read local files, so the
// shell reads the first file of each drop the view accepts from another application, at
// the drop, and serves it to the page once at a fixed address of the app's scheme. Only a
// regular file under the dropped name itself (no link followed) whose first bytes are those
// of a PNG, JPEG, WebP, GIF or BMP picture is served; a drag the view itself started is
// never read. Internal to the shell's platform back end; UI thread.

#include <webkit2/webkit2.h>

#include "shell/pages/page_server.hpp"
#include "shell/result.hpp"

namespace shell::gtk {

inline constexpr char kDroppedPicturePath[] = "/__lumacrest/dropped-picture";

// Follows the native drops on a new window's view.
void watch_file_drops(WebKitWebView* view);

// The answer to the view's request for kDroppedPicturePath: the picture of the last drop
// on the view, when it was one. Takes it: a second request gets nothing.
Result<ServedAsset> take_dropped_picture(WebKitWebView* view);

}  // namespace shell::gtk
