// Loaded by WebKit into the web process: takes the events the shell sends to a page and
// calls the bridge script's delivery functions in the page's main world. A data URL
// member arrives as its bytes in a sealed memory file and is handed over as a Uint8Array
// (copied: WebKit must own the memory of a typed array), so the page spells the URL out
// itself: its own base64 makes the string in one pass, faster than handing it text.

#include <fcntl.h>
#include <gio/gunixfdlist.h>
#include <gmodule.h>
#include <jsc/jsc.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <webkit2/webkit-web-extension.h>

#include <cstring>

#include "memory_release.hpp"
#include "shell/bridge/page_events_protocol.hpp"

namespace {

using namespace shell::page_events;

constexpr char kContextKey[] = "lumacrest-main-world";
constexpr char kBytesKey[] = "lumacrest-event-bytes";
// Room for pictures a little bigger than the last one without making the array again.
constexpr guint64 kBytesSlack = 1 << 20;

// The start of every address of the application's pages, as the shell gave it when the
// extension was loaded; without it no page gets events this way.
const char* own_origin_prefix = nullptr;

bool is_own_page(WebKitWebPage* page) {
  const char* uri = webkit_web_page_get_uri(page);
  return uri && own_origin_prefix && g_str_has_prefix(uri, own_origin_prefix);
}

// Every new document of a page's main frame: its main world is where events go.
void on_window_object_cleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame,
                              gpointer) {
  if (!webkit_frame_is_main_frame(frame)) return;
  JSCContext* context = webkit_frame_get_js_context_for_script_world(frame, world);
  if (is_own_page(page)) install_memory_release(page, context);
  g_object_set_data_full(G_OBJECT(page), kContextKey, context, g_object_unref);
  // The kept array belongs to the old document.
  g_object_set_data(G_OBJECT(page), kBytesKey, nullptr);
}

// Calls window[name](...) when the bridge script defined it; exceptions are the page's
// and are dropped here.
template <typename... Args>
void call_page_function(JSCContext* context, const char* name, Args... args) {
  JSCValue* function = jsc_context_get_value(context, name);
  if (function && jsc_value_is_function(function)) {
    JSCValue* result = jsc_value_function_call(function, args..., G_TYPE_NONE);
    if (result) g_object_unref(result);
  }
  if (function) g_object_unref(function);
  jsc_context_clear_exception(context);
}

void deliver_text(JSCContext* context, GVariant* parameters) {
  const char* event = nullptr;
  const char* text = nullptr;
  g_variant_get(parameters, kTextEventFormat, &event, &text);
  call_page_function(context, kDeliverTextFunction, G_TYPE_STRING, event, G_TYPE_STRING, text);
}

// The page's array for event bytes, at least `size` long: kept from event to event, so its
// memory is made (and faulted in) once rather than for every picture. The page copies or
// encodes the bytes as soon as it gets them, so the next event may overwrite them.
JSCValue* event_bytes(WebKitWebPage* page, JSCContext* context, guint64 size) {
  auto* kept = static_cast<JSCValue*>(g_object_get_data(G_OBJECT(page), kBytesKey));
  if (kept && jsc_value_typed_array_get_length(kept) >= size) return kept;
  const guint64 room = size + size / 8 + kBytesSlack;
  JSCValue* made = jsc_value_new_typed_array(context, JSC_TYPED_ARRAY_UINT8, room);
  if (!made || !jsc_value_is_typed_array(made)) {
    if (made) g_object_unref(made);
    return nullptr;
  }
  g_object_set_data_full(G_OBJECT(page), kBytesKey, made, g_object_unref);
  return made;
}

// The first `size` bytes of the page's array, as the page gets them (a new view each time).
JSCValue* first_bytes_of(JSCValue* bytes, guint64 size) {
  JSCValue* buffer = jsc_value_typed_array_get_buffer(bytes);
  JSCValue* view = jsc_value_new_typed_array_with_buffer(buffer, JSC_TYPED_ARRAY_UINT8, 0,
                                                         static_cast<gssize>(size));
  g_object_unref(buffer);
  return view;
}

// The message's one descriptor when it is a sealed memory file of `size` bytes, else -1. The
// caller closes it.
int sealed_memory_file(WebKitUserMessage* message, guint64 size) {
  GUnixFDList* descriptors = webkit_user_message_get_fd_list(message);
  if (!descriptors || g_unix_fd_list_get_length(descriptors) != 1) return -1;
  const int fd = g_unix_fd_list_get(descriptors, 0, nullptr);
  if (fd < 0) return -1;
  struct stat facts {};
  const int seals = fcntl(fd, F_GET_SEALS);
  const bool sealed = seals >= 0 && (seals & F_SEAL_WRITE) && (seals & F_SEAL_SHRINK);
  if (!sealed || fstat(fd, &facts) != 0 || static_cast<guint64>(facts.st_size) != size) {
    close(fd);
    return -1;
  }
  return fd;
}

// Copies the memory file's `size` bytes into the array's memory; closes the file.
bool copy_memory_file(int fd, guint64 size, JSCValue* array) {
  gsize room = 0;
  void* target = array ? jsc_value_typed_array_get_data(array, &room) : nullptr;
  bool copied = target && room >= size;
  if (copied && size > 0) {
    void* mapped = mmap(nullptr, size, PROT_READ, MAP_SHARED | MAP_POPULATE, fd, 0);
    copied = mapped != MAP_FAILED;
    if (copied) {
      std::memcpy(target, mapped, size);
      munmap(mapped, size);
    }
  }
  close(fd);
  return copied;
}

// The bytes of the sealed memory file as a view of the page's array, or false when the file
// is not what the message says.
bool read_memory_file(WebKitWebPage* page, WebKitUserMessage* message, guint64 size,
                      JSCContext* context, JSCValue** array) {
  const int fd = sealed_memory_file(message, size);
  if (fd < 0) return false;
  JSCValue* bytes = event_bytes(page, context, size);
  if (!copy_memory_file(fd, size, bytes)) return false;
  *array = first_bytes_of(bytes, size);
  return *array != nullptr;
}

void deliver_data_url(WebKitWebPage* page, JSCContext* context, WebKitUserMessage* message,
                      GVariant* parameters) {
  const char* event = nullptr;
  const char* text = nullptr;
  const char* key = nullptr;
  const char* mime_type = nullptr;
  guint64 size = 0;
  g_variant_get(parameters, kDataUrlEventFormat, &event, &text, &key, &mime_type, &size);
  JSCValue* array = nullptr;
  if (read_memory_file(page, message, size, context, &array)) {
    call_page_function(context, kDeliverDataUrlFunction, G_TYPE_STRING, event, G_TYPE_STRING, text,
                       G_TYPE_STRING, key, G_TYPE_STRING, mime_type, JSC_TYPE_VALUE, array);
  }
  if (array) g_object_unref(array);
}

// The page keeps these bytes (a picture to show, say): they get an array of their own.
void deliver_bytes(JSCContext* context, WebKitUserMessage* message, GVariant* parameters) {
  const char* event = nullptr;
  const char* text = nullptr;
  const char* key = nullptr;
  guint64 size = 0;
  g_variant_get(parameters, kBytesEventFormat, &event, &text, &key, &size);
  const int fd = sealed_memory_file(message, size);
  if (fd < 0) return;
  JSCValue* array = jsc_value_new_typed_array(context, JSC_TYPED_ARRAY_UINT8, size);
  const bool made = array && jsc_value_is_typed_array(array);
  if (copy_memory_file(fd, size, made ? array : nullptr)) {
    call_page_function(context, kDeliverBytesFunction, G_TYPE_STRING, event, G_TYPE_STRING, text,
                       G_TYPE_STRING, key, JSC_TYPE_VALUE, array);
  }
  if (array) g_object_unref(array);
  jsc_context_clear_exception(context);
}

// The array for the coming events is made now and its memory touched, so the first
// picture finds it at hand.
void warm_up(WebKitWebPage* page, JSCContext* context, GVariant* parameters) {
  guint64 size = 0;
  g_variant_get(parameters, kWarmUpType, &size);
  JSCValue* bytes = event_bytes(page, context, size);
  gsize room = 0;
  void* data = bytes ? jsc_value_typed_array_get_data(bytes, &room) : nullptr;
  if (!data) return;
  std::memset(data, 0, room);
  // A picture's text is spelled out once now, as every picture's is: the engine's first
  // base64 of a large array is slower than the later ones, and the first picture would pay.
  JSCValue* view = first_bytes_of(bytes, size);
  if (view && jsc_value_object_has_property(view, "toBase64")) {
    JSCValue* text = jsc_value_object_invoke_method(view, "toBase64", G_TYPE_NONE);
    if (text) g_object_unref(text);
  }
  if (view) g_object_unref(view);
  jsc_context_clear_exception(context);
}

gboolean on_user_message(WebKitWebPage* page, WebKitUserMessage* message, gpointer) {
  const char* name = webkit_user_message_get_name(message);
  if (g_strcmp0(name, kWarmUpMessage) == 0) {
    GVariant* parameters = webkit_user_message_get_parameters(message);
    auto* context = static_cast<JSCContext*>(g_object_get_data(G_OBJECT(page), kContextKey));
    if (is_own_page(page) && context && parameters &&
        g_variant_is_of_type(parameters, G_VARIANT_TYPE(kWarmUpType))) {
      warm_up(page, context, parameters);
    }
    return TRUE;
  }
  const bool text_event = g_strcmp0(name, kTextEventMessage) == 0;
  const bool data_url_event = g_strcmp0(name, kDataUrlEventMessage) == 0;
  const bool bytes_event = g_strcmp0(name, kBytesEventMessage) == 0;
  if (!text_event && !data_url_event && !bytes_event) return FALSE;
  // The shell checks the page before it sends; a navigation may have come in between.
  if (!is_own_page(page)) return TRUE;
  GVariant* parameters = webkit_user_message_get_parameters(message);
  const char* expected = text_event       ? kTextEventType
                         : data_url_event ? kDataUrlEventType
                                          : kBytesEventType;
  if (!parameters || !g_variant_is_of_type(parameters, G_VARIANT_TYPE(expected))) return TRUE;
  auto* context = static_cast<JSCContext*>(g_object_get_data(G_OBJECT(page), kContextKey));
  if (!context) return TRUE;
  if (text_event) {
    deliver_text(context, parameters);
  } else if (bytes_event) {
    deliver_bytes(context, message, parameters);
  } else {
    deliver_data_url(page, context, message, parameters);
  }
  return TRUE;
}

void on_page_created(WebKitWebExtension*, WebKitWebPage* page, gpointer) {
  g_signal_connect(page, "user-message-received", G_CALLBACK(on_user_message), nullptr);
  // Tells the shell that this page's events can come this way.
  webkit_web_page_send_message_to_view(page, webkit_user_message_new(kReadyMessage, nullptr),
                                       nullptr, nullptr, nullptr);
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize_with_user_data(
    WebKitWebExtension* extension, const GVariant* user_data) {
  auto* data = const_cast<GVariant*>(user_data);
  if (data && g_variant_is_of_type(data, G_VARIANT_TYPE_STRING)) {
    own_origin_prefix = g_variant_dup_string(data, nullptr);
  }
  g_signal_connect(extension, "page-created", G_CALLBACK(on_page_created), nullptr);
  g_signal_connect(webkit_script_world_get_default(), "window-object-cleared",
                   G_CALLBACK(on_window_object_cleared), nullptr);
}
