#pragma once

// The text form of a system-wide key combination, as the X11 hotkey service reads it:
// modifiers first (CTRL or CONTROL, ALT, SHIFT), then exactly one key, joined by "+",
// in any letter case. Keys: A-Z, 0-9, F1-F24, SPACE, TAB, ENTER (RETURN), ESCAPE (ESC),
// BACKSPACE, DELETE (DEL), INSERT (INS), HOME, END, PAGEUP, PAGEDOWN, the arrows (UP or
// ARROWUP, ...), PRINTSCREEN (PRINT), PAUSE, SCROLLLOCK, CONTEXTMENU (MENU),
// NUMPAD0-NUMPAD9, and any other single printable character ("-", "!", "Ñ").

#include <string>
#include <string_view>

#include "shell/result.hpp"

namespace shell::x11 {

enum HotkeyModifier : unsigned {
  kHotkeyCtrl = 1u << 0,
  kHotkeyAlt = 1u << 1,
  kHotkeyShift = 1u << 2,
};

struct HotkeyCombination {
  unsigned modifiers = 0;    // HotkeyModifier bits
  unsigned long keysym = 0;  // the X keysym of the key
  std::string key;           // the key's name as written, upper-cased
};

// The combination, or a text that says what is wrong with it.
Result<HotkeyCombination> parse_hotkey(std::string_view text);

}  // namespace shell::x11
