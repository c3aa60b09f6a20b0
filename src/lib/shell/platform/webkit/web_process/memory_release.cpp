// The web process frees the pixels of a decoded 4K picture, its display copy and the drawing
// of its thumbnails on several threads (workers, image decoders, the compositor), and the C
// allocator keeps what those threads freed in their own arenas for later: after a few
// pictures that is a hundred megabytes and more the process holds without using. Only
// malloc_trim gives it back, so the pages call it once a picture's work is over.

#include "memory_release.hpp"

#include <malloc.h>

#include "shell/bridge/page_events_protocol.hpp"

namespace shell::page_events {

namespace {

void release_memory(gpointer) {
  malloc_trim(0);
}

}  // namespace

void install_memory_release(JSCContext* context) {
  JSCValue* function =
      jsc_value_new_function(context, kReleaseMemoryFunction, G_CALLBACK(release_memory), nullptr,
                             nullptr, G_TYPE_NONE, 0);
  jsc_context_set_value(context, kReleaseMemoryFunction, function);
  g_object_unref(function);
}

}  // namespace shell::page_events
