#pragma once

#include <cstddef>
#include <memory>
#include <nlohmann/json.hpp>
#include <string_view>

#include "shell/encoding/data_url.hpp"
#include "shell/hotkeys.hpp"
#include "shell/managed_state.hpp"
#include "shell/result.hpp"
#include "shell/runtime.hpp"
#include "shell/screen_capture.hpp"
#include "shell/tray.hpp"
#include "shell/window.hpp"

namespace shell {

// What application code sees of the desktop framework. The GTK implementation lives in
// the shell; tests use a recording fake. Every method may be called from any thread
// unless it says otherwise.
class AppHandle {
 public:
  virtual ~AppHandle() = default;

  // The window with that label now, or nullptr.
  virtual std::shared_ptr<Window> get_window(std::string_view label) = 0;

  // Creates a window and loads its route. Carried out on the UI thread (a call from
  // another thread waits for it).
  virtual Result<std::shared_ptr<Window>> build_window(const WindowAttributes& attributes) = 0;

  // Sends an event to the pages of every window. Never waits for delivery.
  virtual Status emit_event(std::string_view event, const nlohmann::json& payload) = 0;

  // Sends the object `payload` with its member `key` set to the text of `url`, as
  // emit_event does. The shell may hand pages the bytes and let them spell the URL out;
  // what a listener receives is the same object. This default spells it out here.
  virtual Status emit_event_with_data_url(std::string_view event, nlohmann::json payload,
                                          const std::string& key, const DataUrl& url) {
    payload[key] = url.text();
    return emit_event(event, payload);
  }

  // Sends the object `payload` with its member `key` set to `bytes` (a Uint8Array on the
  // page), to the pages that listen for `event` and can take bytes this way; the others get
  // nothing. For what a page can do without: a page that cannot take it does as it would
  // without the event. Never waits for delivery; the bytes are let go of once sent. This
  // default sends nothing.
  virtual Status emit_event_with_bytes(std::string_view event, nlohmann::json payload,
                                       const std::string& key, std::vector<uint8_t> bytes) {
    (void)event, (void)payload, (void)key, (void)bytes;
    return success();
  }

  // Events that carry pictures (emit_event_with_data_url) will be of about `bytes`: the
  // shell may set memory aside for them now, so the first one costs what the later ones
  // do. Blocking work: call it off the UI thread. This default does nothing.
  virtual void expect_pictures(std::size_t bytes) { (void)bytes; }

  // Returns once every window hidden so far is off the screen: the X server no longer shows
  // it and the area it covered has been drawn again (by a compositing manager, or by the
  // X server and the windows under it), or after a short time limit for a window whose
  // area is never drawn again in full. Hides posted before the call count. Any thread.
  virtual Status settle_hidden_windows() = 0;

  // Posts an exit request to the UI loop; the process ends with `code`.
  virtual void request_exit(int code) = 0;

  // UI thread only (setup step): builds the notification-area icon. The framework keeps
  // the icon until the application exits.
  virtual Status build_tray(const TraySpec& spec, TrayMenuHandler on_menu,
                            TrayIconHandler on_icon) = 0;

  virtual ManagedState& managed_state() = 0;
  virtual Runtime& runtime() = 0;
  virtual HotkeyService& hotkeys() = 0;
  virtual ScreenCapture& screen_capture() = 0;

  template <typename T>
  T& state() {
    return managed_state().get<T>();
  }
};

}  // namespace shell
