#pragma once

#include <jsc/jsc.h>

namespace shell::page_events {

// Puts the memory release function on the window of `context` (a page's main world).
void install_memory_release(JSCContext* context);

}  // namespace shell::page_events
