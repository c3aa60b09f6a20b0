#pragma once

#include <jsc/jsc.h>
#include <webkit2/webkit-web-extension.h>

namespace shell::page_events {

// Puts the memory release function on the window of `context` (the main world of `page`).
void install_memory_release(WebKitWebPage* page, JSCContext* context);

}  // namespace shell::page_events
