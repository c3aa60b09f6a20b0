#pragma once

// Events to the pages of every window: the payload text made once, handed to each page
// that listens, large payloads kept for the page to fetch, and pages readied for the
// pictures to come. Internal to the shell's platform back end; UI thread unless a method
// says otherwise.

#include <glib.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "shell/encoding/data_url.hpp"
#include "shell/result.hpp"

namespace shell::gtk {

class GtkApp;
struct NativeWindow;

// Event payloads from this size on are fetched by the page rather than passed to it.
inline constexpr std::size_t kStoredPayloadBytes = 256 * 1024;
inline constexpr char kStoredPayloadPrefix[] = "/__lumacrest/event-payload/";

class PageEvents {
 public:
  explicit PageEvents(GtkApp& app) : app_(app) {}
  ~PageEvents();
  PageEvents(const PageEvents&) = delete;
  PageEvents& operator=(const PageEvents&) = delete;

  // Any thread: as AppHandle::emit_event and emit_event_with_data_url.
  Status emit(std::string_view event, const nlohmann::json& payload);
  Status emit_with_data_url(std::string_view event, nlohmann::json payload, const std::string& key,
                            const DataUrl& url);
  // Any thread: as AppHandle::emit_event_with_bytes.
  Status emit_with_bytes(std::string_view event, const nlohmann::json& payload,
                         const std::string& key, std::vector<uint8_t> bytes);
  // Any thread, off the UI thread: as AppHandle::expect_pictures.
  void expect_pictures(std::size_t bytes);

  // Readies a listening page for pictures of the expected size, once per web process.
  void warm_up(NativeWindow& window);

  // Large event payloads wait here until the page fetches them (once per delivery).
  std::string store_payload(std::shared_ptr<const std::string> payload_text);
  std::shared_ptr<const std::string> take_payload(std::string_view path);

 private:
  void forget_payload(const std::string& path);

  GtkApp& app_;
  std::size_t picture_size_guess_ = 0;  // bytes of the pictures to come, once known
  std::map<std::string, std::shared_ptr<const std::string>, std::less<>> stored_payloads_;
  std::map<std::string, guint, std::less<>> payload_timers_;  // removed when this goes
  uint64_t next_payload_ = 0;
};

// Hands one event to the page of `window` when it listens: through the extension when it
// has reported in, else by script (a large payload through the page server). In
// webkit_bridge.cpp.
void deliver_to_window(NativeWindow& window, std::string_view event,
                       const std::shared_ptr<const std::string>& payload_text);

}  // namespace shell::gtk
