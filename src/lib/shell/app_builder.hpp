#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shell/app_handle.hpp"
#include "shell/command.hpp"
#include "shell/hotkeys.hpp"
#include "shell/page_names.hpp"
#include "shell/result.hpp"
#include "shell/window.hpp"

namespace shell {

struct PageAssets;
struct PermissionGrant;

// A framework operation that pages call as "<extension>.<operation>".
using OperationHandler = std::function<void(CommandRequest request)>;

// What the system-wide hotkey extension asks of the framework.
struct HotkeyConfig {
  std::vector<std::string> shortcuts;  // registered when the extension starts
  ShortcutHandler handler;
};

// An extension adds framework operations and may run a step when the loop starts.
struct Extension {
  std::string name;
  std::vector<std::pair<std::string, OperationHandler>> operations;
  std::function<Status(AppHandle&)> setup;
  std::optional<HotkeyConfig> hotkeys;
};

// The folder picker and message dialogs ("dialog.*").
Extension init_dialog_extension();
// Desktop notifications ("notification.*"); registered with the desktop at start-up.
Extension init_notification_extension();

// The system-wide hotkey extension ("global-shortcut.*"), built with the combinations to
// register when it starts and the handler for every press and release.
class HotkeyExtensionBuilder {
 public:
  explicit HotkeyExtensionBuilder(std::string name) : name_(std::move(name)) {}
  HotkeyExtensionBuilder& with_shortcuts(std::vector<std::string> shortcuts);
  HotkeyExtensionBuilder& with_handler(ShortcutHandler handler);
  Result<Extension> build();

 private:
  std::string name_;
  std::vector<std::string> shortcuts_;
  ShortcutHandler handler_;
};

// The configuration the framework runs with: the windows it creates at start, the pages
// it serves and the policy and grant it enforces.
struct RunContext {
  std::string product_name;
  std::string identifier;
  std::vector<WindowAttributes> windows;
  std::string content_security_policy;
  const PageAssets* assets = nullptr;
  std::shared_ptr<const PermissionGrant> grant;
  std::vector<uint8_t> default_icon_rgba;  // 32 x 32, 8-bit RGBA, may be empty
  uint32_t default_icon_size = 32;
  PageNames page_names;
};

// Takes every command without an extension prefix; returns false to decline it (the
// framework then answers that the command was not found).
using InvokeHandler = std::function<bool(CommandRequest request)>;
using SetupStep = std::function<Status(AppHandle&)>;
// Called on the UI thread.
using AppHook = std::function<void(AppHandle&)>;

// Moments of the application's life that the framework reports to the application.
struct AppHooks {
  // Makes the application single-instance per session bus: a later start asks this one
  // to run `on_second_start` and exits with code 0 before it opens anything.
  AppHook on_second_start;
  // The web process of the pages ended without being asked to. Called once per loss,
  // before the pages load again in a new process (and also when they are left dead
  // because the process keeps dying). Calls the dead pages had in flight get no reply.
  AppHook on_page_process_lost;
};

class AppBuilder {
 public:
  AppBuilder();
  ~AppBuilder();
  AppBuilder(AppBuilder&&) noexcept;
  AppBuilder& operator=(AppBuilder&&) noexcept;

  // One value per type; false when a value of that type is already registered.
  template <typename T>
  bool manage(std::shared_ptr<T> value) {
    return state_->manage<T>(std::move(value));
  }

  AppBuilder& add_extension(Extension extension);
  AppBuilder& setup(SetupStep step);
  AppBuilder& invoke_handler(InvokeHandler handler);
  AppBuilder& on_second_start(AppHook hook);
  AppBuilder& on_page_process_lost(AppHook hook);

  // Builds the application and runs the event loop on the calling (main) thread. When
  // the loop ends the process exits with the requested code; this returns only when
  // building fails.
  Error run(RunContext context);

 private:
  std::shared_ptr<ManagedState> state_;
  std::vector<Extension> extensions_;
  SetupStep setup_;
  InvokeHandler invoke_handler_;
  AppHooks hooks_;
};

}  // namespace shell
