/*
 * Implements the chainable setters of AppBuilder and HotkeyExtensionBuilder. Each setter moves its
 * argument into a member and returns *this, so calls can be strung together before run or build.
 * Calling the same setter again replaces the stored value; add_extension is the exception, and
 * appends.
 */
#include "shell/app_builder.hpp"

namespace shell {

// The managed-state store is created at construction, so manage<T> can register values before run.
AppBuilder::AppBuilder() : state_(std::make_shared<ManagedState>()) {}
AppBuilder::~AppBuilder() = default;
AppBuilder::AppBuilder(AppBuilder&&) noexcept = default;
AppBuilder& AppBuilder::operator=(AppBuilder&&) noexcept = default;

AppBuilder& AppBuilder::add_extension(Extension extension) {
  extensions_.push_back(std::move(extension));
  return *this;
}

AppBuilder& AppBuilder::setup(SetupStep step) {
  setup_ = std::move(step);
  return *this;
}

AppBuilder& AppBuilder::invoke_handler(InvokeHandler handler) {
  invoke_handler_ = std::move(handler);
  return *this;
}

AppBuilder& AppBuilder::on_second_start(AppHook hook) {
  hooks_.on_second_start = std::move(hook);
  return *this;
}

AppBuilder& AppBuilder::on_page_process_lost(AppHook hook) {
  hooks_.on_page_process_lost = std::move(hook);
  return *this;
}

HotkeyExtensionBuilder& HotkeyExtensionBuilder::with_shortcuts(std::vector<std::string> shortcuts) {
  shortcuts_ = std::move(shortcuts);
  return *this;
}

HotkeyExtensionBuilder& HotkeyExtensionBuilder::with_handler(ShortcutHandler handler) {
  handler_ = std::move(handler);
  return *this;
}

// The name and handler are checked here, not in the setters. An empty shortcut list passes, giving
// an extension that registers no combinations but still carries its handler; operations and setup
// stay empty.
Result<Extension> HotkeyExtensionBuilder::build() {
  if (name_.empty()) return make_error("an extension needs a name");
  if (!handler_) return make_error("the hotkey extension needs a handler");
  Extension extension;
  extension.name = name_;
  extension.hotkeys = HotkeyConfig{shortcuts_, handler_};
  return extension;
}

}  // namespace shell
