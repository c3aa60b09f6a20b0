#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "shell/result.hpp"

namespace shell {

class AppHandle;

enum class ShortcutState { Pressed, Released };

// Called for every press and release of any registered combination, on the thread that
// watches the keyboard (not necessarily the UI thread).
using ShortcutHandler =
    std::function<void(AppHandle& app, const std::string& combination, ShortcutState state)>;

// System-wide key combinations: modifiers first, one key last, joined by "+"
// (for example "CTRL+SHIFT+F12"). Both calls may be made from any thread; they are
// carried out on the service's own thread and the caller waits for the answer.
class HotkeyService {
 public:
  virtual ~HotkeyService() = default;
  virtual Status register_shortcut(std::string_view combination) = 0;
  virtual Status unregister_shortcut(std::string_view combination) = 0;
};

}  // namespace shell
