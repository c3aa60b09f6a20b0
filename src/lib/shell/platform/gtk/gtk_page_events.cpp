#include "shell/platform/gtk/gtk_page_events.hpp"

#include "shell/bridge/bridge_protocol.hpp"
#include "shell/platform/gtk/gtk_app.hpp"
#include "shell/platform/webkit/webkit_page_events.hpp"

namespace shell::gtk {

PageEvents::~PageEvents() {
  // No timer of ours may fire in a later loop on this context.
  for (auto& [path, timer] : payload_timers_) g_source_remove(timer);
}

Status PageEvents::emit(std::string_view event, const nlohmann::json& payload) {
  // The payload text is built once, off the UI thread, and handed to every page as a
  // string argument: no script source is made from it.
  std::shared_ptr<const std::string> text = std::make_shared<std::string>(json_text(payload));
  bool posted = app_.post([this, name = std::string(event), text] {
    for (auto* window : app_.windows()) deliver_to_window(*window, name, text);
  });
  if (!posted) return make_error("the event loop is not running");
  return success();
}

Status PageEvents::emit_with_data_url(std::string_view event, nlohmann::json payload,
                                      const std::string& key, const DataUrl& url) {
  // Pages with the extension get the text with the member null and the bytes beside it;
  // the text with the whole URL is made only for a page without it.
  payload[key] = nullptr;
  auto text = std::make_shared<const std::string>(json_text(payload));
  bool posted = app_.post([this, name = std::string(event), text, key, url] {
    std::unique_ptr<DataUrlEvent> prepared;
    bool prepared_once = false;
    std::shared_ptr<const std::string> spelled_out;
    for (auto* window : app_.windows()) {
      if (!window->listened_events.count(name) || !is_own_page(*window)) continue;
      if (window->page_events_ready && !prepared_once) {
        prepared = make_data_url_event(name.c_str(), *text, key, url);
        prepared_once = true;
      }
      if (window->page_events_ready && prepared && send_data_url_event(*window, *prepared)) {
        continue;
      }
      if (!spelled_out) {
        nlohmann::json whole = nlohmann::json::parse(*text);
        whole[key] = url.text();
        spelled_out = std::make_shared<const std::string>(json_text(whole));
      }
      deliver_to_window(*window, name, spelled_out);
    }
  });
  if (!posted) return make_error("the event loop is not running");
  return success();
}

Status PageEvents::emit_with_bytes(std::string_view event, const nlohmann::json& payload,
                                   const std::string& key, std::vector<uint8_t> bytes) {
  // The memory file is written here, off the UI thread, and the bytes go at once; pages that
  // take events only by script get nothing.
  std::shared_ptr<const BytesEvent> prepared =
      make_bytes_event(std::string(event).c_str(), json_text(payload), key, bytes);
  bytes = {};
  if (!prepared) return make_error("cannot make the memory file for the event's bytes");
  bool posted = app_.post([this, name = std::string(event), prepared] {
    for (auto* window : app_.windows()) {
      if (window->listened_events.count(name) && window->page_events_ready &&
          is_own_page(*window)) {
        (void)send_bytes_event(*window, *prepared);
      }
    }
  });
  if (!posted) return make_error("the event loop is not running");
  return success();
}

void PageEvents::expect_pictures(std::size_t bytes) {
  if (bytes == 0) return;
  warm_up_memory_files(bytes);
  (void)app_.post([this, bytes] {
    picture_size_guess_ = bytes;
    for (auto* window : app_.windows()) warm_up(*window);
  });
}

void PageEvents::warm_up(NativeWindow& window) {
  // Pictures go to pages that listen; the others never pay for the memory.
  if (picture_size_guess_ == 0 || window.page_events_warm || !window.page_events_ready ||
      window.listened_events.empty() || !is_own_page(window)) {
    return;
  }
  window.page_events_warm = true;
  send_data_url_warm_up(window, picture_size_guess_);
}

std::string PageEvents::store_payload(std::shared_ptr<const std::string> payload_text) {
  std::string path = kStoredPayloadPrefix + std::to_string(++next_payload_);
  stored_payloads_[path] = std::move(payload_text);
  // A page that never fetches (it was reloaded or closed) must not keep the payload alive.
  const guint timer = g_timeout_add_seconds_full(
      G_PRIORITY_DEFAULT, 60,
      [](gpointer data) -> gboolean {
        auto* entry = static_cast<std::pair<PageEvents*, std::string>*>(data);
        run_guarded("dropping an event payload",
                    [entry] { entry->first->forget_payload(entry->second); });
        return G_SOURCE_REMOVE;
      },
      new std::pair<PageEvents*, std::string>(this, path),
      [](gpointer data) { delete static_cast<std::pair<PageEvents*, std::string>*>(data); });
  payload_timers_[path] = timer;
  return path;
}

void PageEvents::forget_payload(const std::string& path) {
  stored_payloads_.erase(path);
  payload_timers_.erase(path);
}

std::shared_ptr<const std::string> PageEvents::take_payload(std::string_view path) {
  auto found = stored_payloads_.find(path);
  if (found == stored_payloads_.end()) return nullptr;
  auto payload = std::move(found->second);
  stored_payloads_.erase(found);
  return payload;
}

}  // namespace shell::gtk
