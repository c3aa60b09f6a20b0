/*
 * Plain data for a tray icon and its menu, the events raised by menu choices and by the pointer on
 * the icon, and the handler signatures that receive them with the app.
 */
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "shell/result.hpp"

namespace shell {

// A declaration is enough because handlers only take the app by reference.
class AppHandle;

struct TrayMenuItem {
  std::string id;
  std::string text;
  bool enabled = true;
};

struct TraySpec {
  std::string id;
  std::optional<std::string> tooltip;
  std::vector<TrayMenuItem> menu;
  bool menu_on_left_click = true;
};

struct TrayMenuEvent {
  std::string id;
};

enum class MouseButton { Left, Right, Middle };
enum class ButtonState { Pressed, Released };

struct TrayIconEvent {
  enum class Kind { Click, DoubleClick, Enter, Move, Leave };
  // Without other values, an event reads as a released left-button click.
  Kind kind = Kind::Click;
  MouseButton button = MouseButton::Left;
  ButtonState state = ButtonState::Released;
  std::string tray_id;
};

using TrayMenuHandler = std::function<void(AppHandle& app, const TrayMenuEvent& event)>;
using TrayIconHandler = std::function<void(AppHandle& app, const TrayIconEvent& event)>;

}  // namespace shell
