#pragma once

// Events to pages through the shell's web-process extension: one message per page, the
// JSON text as a string and a data URL member as its bytes in shared memory, delivered in
// order with the window's other events. Pages whose extension has not reported in get their events
// through scripts instead (see webkit_bridge.cpp).

#include <webkit2/webkit2.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shell/encoding/data_url.hpp"
#include "shell/platform/gtk/gtk_handles.hpp"

namespace shell::gtk {

struct NativeWindow;

// The folder WebKit loads the extension from: next to the executable (build tree, or an
// installation that keeps them together), else the installed library folder. None when
// neither holds it.
std::optional<std::string> find_web_extensions_directory();

// Marks the window ready for extension delivery once its page reports in; unmarks it
// when its web process ends.
void watch_page_events(NativeWindow& window, WebKitWebView* view);

// The window shows a page of the application's own origin.
bool is_own_page(const NativeWindow& window);

void send_text_event(NativeWindow& window, const char* event, const std::string& text);

// A data URL event made once for all windows: its parameters and the sealed memory file
// with the bytes (each page gets its own descriptor of it).
struct DataUrlEvent {
  VariantPtr parameters;
  UniqueFd memory;
};
// Null when the memory file cannot be made (then the text goes the script way).
std::unique_ptr<DataUrlEvent> make_data_url_event(const char* event, const std::string& text,
                                                  const std::string& key, const DataUrl& url);
bool send_data_url_event(NativeWindow& window, const DataUrlEvent& prepared);

// An event with a member of raw bytes, made once for all windows (as above). Made off the UI
// thread: the bytes are written to the memory file and let go of at once.
struct BytesEvent {
  VariantPtr parameters;
  UniqueFd memory;
};
// Null when the memory file cannot be made.
std::unique_ptr<BytesEvent> make_bytes_event(const char* event, const std::string& text,
                                             const std::string& key,
                                             const std::vector<uint8_t>& bytes);
bool send_bytes_event(NativeWindow& window, const BytesEvent& prepared);

// Tells the window's page that data URL events of about `size` bytes are coming, so its
// first one costs what the later ones do.
void send_data_url_warm_up(NativeWindow& window, std::size_t size);

// Writes and drops a memory file of `size` bytes: the kernel keeps the freed pages at hand
// for the first event's file, which otherwise pays for fresh ones. Any thread.
void warm_up_memory_files(std::size_t size);

}  // namespace shell::gtk
