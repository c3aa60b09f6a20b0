// A page's pictures leave two kinds of memory behind that the web process does not give back
// by itself between captures:
// - Garbage in the JavaScript heap: every picture passes through several multi-megabyte
//   strings (its data URL, copies for workers, the stored lists written out as JSON), and the
//   engine collects them late, once its heap has grown to some hundreds of megabytes.
// - Memory the C allocator keeps after other threads (workers, image decoders, the compositor)
//   freed it, in their own arenas: a hundred megabytes and more after a few pictures.
// - What the engine keeps for pages that no longer show it: pictures that left the page stay in
//   its caches, beside compiled code and font caches, until the system runs low on memory, which
//   on a desktop with memory to spare it never does.
// So the pages call the release once a picture's work is over: a full collection now, then, right
// after the page's call has returned, the engine's own low-memory release and malloc_trim.

#include "memory_release.hpp"

#include <JavaScriptCore/JavaScript.h>
#include <dlfcn.h>
#include <malloc.h>

#include "shell/bridge/page_events_protocol.hpp"

namespace shell::page_events {

namespace {

using Collect = void (*)(JSContextRef);

// JavaScriptCore exports a synchronous full collection but declares it only in a header it does
// not install; the public JSGarbageCollect merely hints that a collection is due, and measured
// no difference here. Found at run time, so a library without it still loads the extension.
Collect full_collection() {
  static const Collect found = [] {
    void* symbol = dlsym(RTLD_DEFAULT, "JSSynchronousGarbageCollectForDebugging");
    return symbol ? reinterpret_cast<Collect>(symbol) : &JSGarbageCollect;
  }();
  return found;
}

void collect_garbage(WebKitWebPage* page) {
  // The C API needs the main frame's global context, which only these older calls give out
  // (the JSCContext the page called from cannot). Every page of the process shares one heap,
  // so this collects all of them.
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  WebKitFrame* frame = webkit_web_page_get_main_frame(page);
  JSGlobalContextRef global = frame ? webkit_frame_get_javascript_global_context(frame) : nullptr;
  G_GNUC_END_IGNORE_DEPRECATIONS
  if (global) full_collection()(global);
}

using Singleton = void* (*)();
using LowMemoryRelease = void (*)(void* handler, bool critical, bool synchronous);

// The engine's low-memory release (its caches, compiled code, then its allocator's free pages),
// as it runs when the system is short of memory. WebKit exports it without declaring it in any
// header it installs; found at run time, so a library without it still loads the extension.
struct EngineRelease {
  Singleton handler = nullptr;
  LowMemoryRelease release = nullptr;
};

const EngineRelease& engine_release() {
  static const EngineRelease found = [] {
    EngineRelease out;
    out.handler = reinterpret_cast<Singleton>(
        dlsym(RTLD_DEFAULT, "_ZN3WTF21MemoryPressureHandler9singletonEv"));
    out.release = reinterpret_cast<LowMemoryRelease>(
        dlsym(RTLD_DEFAULT,
              "_ZN3WTF21MemoryPressureHandler13releaseMemoryENS_8CriticalENS_11SynchronousE"));
    return out;
  }();
  return found;
}

// From the main loop, not from inside the page's call: the engine's release throws away compiled
// code, which must not be running meanwhile. The trim comes last, after everything freed.
gboolean release_engine_memory(gpointer) {
  const EngineRelease& engine = engine_release();
  if (engine.handler && engine.release) {
    engine.release(engine.handler(), /*critical=*/true, /*synchronous=*/true);
  }
  malloc_trim(0);
  return G_SOURCE_REMOVE;
}

void release_memory(gpointer data) {
  auto* page = static_cast<WebKitWebPage*>(g_weak_ref_get(static_cast<GWeakRef*>(data)));
  if (page) {
    collect_garbage(page);
    g_object_unref(page);
  }
  g_idle_add(release_engine_memory, nullptr);
}

void forget_page(gpointer data) {
  auto* weak = static_cast<GWeakRef*>(data);
  g_weak_ref_clear(weak);
  g_free(weak);
}

}  // namespace

void install_memory_release(WebKitWebPage* page, JSCContext* context) {
  auto* weak = g_new0(GWeakRef, 1);
  g_weak_ref_init(weak, page);
  JSCValue* function =
      jsc_value_new_function(context, kReleaseMemoryFunction, G_CALLBACK(release_memory), weak,
                             forget_page, G_TYPE_NONE, 0);
  jsc_context_set_value(context, kReleaseMemoryFunction, function);
  g_object_unref(function);
}

}  // namespace shell::page_events
