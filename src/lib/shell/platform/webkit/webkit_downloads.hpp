#pragma once

#include <webkit2/webkit2.h>

namespace shell::gtk {

// Saves every download of the context into the user's download folder under a free name
// ("a (1).png" beside an existing "a.png"); a failed download is reported on standard error.
void watch_downloads(WebKitWebContext* context);

}  // namespace shell::gtk
