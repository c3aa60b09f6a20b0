/*
 * Parses a hotkey text such as "ctrl+shift+F5" into modifier bits, one X keysym and the key's
 * upper-cased name. parse_hotkey upper-cases ASCII letters, splits on "+", and collects leading
 * modifier names into a bitmask. It hands the single remaining part to key_symbol, which tries the
 * named-key table, F keys, numpad digits, then one UTF-8 character. Every rule broken returns an
 * error text that quotes the input.
 */
#include "shell/platform/x11/x11_hotkey_grammar.hpp"

#include <X11/keysym.h>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace shell::x11 {
namespace {

struct NamedKey {
  std::string_view name;
  unsigned long keysym;
};

// Names are upper case because parts are upper-cased before lookup; several aliases share a
// keysym.
constexpr std::array<NamedKey, 29> kNamedKeys = {{
    {"SPACE", XK_space},
    {"TAB", XK_Tab},
    {"ENTER", XK_Return},
    {"RETURN", XK_Return},
    {"ESCAPE", XK_Escape},
    {"ESC", XK_Escape},
    {"BACKSPACE", XK_BackSpace},
    {"DELETE", XK_Delete},
    {"DEL", XK_Delete},
    {"INSERT", XK_Insert},
    {"INS", XK_Insert},
    {"HOME", XK_Home},
    {"END", XK_End},
    {"PAGEUP", XK_Prior},
    {"PAGEDOWN", XK_Next},
    {"UP", XK_Up},
    {"ARROWUP", XK_Up},
    {"DOWN", XK_Down},
    {"ARROWDOWN", XK_Down},
    {"LEFT", XK_Left},
    {"ARROWLEFT", XK_Left},
    {"RIGHT", XK_Right},
    {"ARROWRIGHT", XK_Right},
    {"PRINTSCREEN", XK_Print},
    {"PRINT", XK_Print},
    {"PAUSE", XK_Pause},
    {"SCROLLLOCK", XK_Scroll_Lock},
    {"CONTEXTMENU", XK_Menu},
    {"MENU", XK_Menu},
}};

// Only ASCII a-z change, so UTF-8 bytes pass through untouched and non-ASCII letters keep their
// case.
std::string ascii_upper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

std::optional<unsigned> modifier_bit(std::string_view part) {
  if (part == "CTRL" || part == "CONTROL") return kHotkeyCtrl;
  if (part == "ALT") return kHotkeyAlt;
  if (part == "SHIFT") return kHotkeyShift;
  return std::nullopt;
}

// The one code point of a UTF-8 text, or nothing when it holds more or less than one.
std::optional<char32_t> single_code_point(std::string_view text) {
  if (text.empty()) return std::nullopt;
  const auto lead = static_cast<unsigned char>(text[0]);
  std::size_t length = 0;
  char32_t point = 0;
  if (lead < 0x80) {
    length = 1;
    point = lead;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2;
    point = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    point = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    point = lead & 0x07;
  } else {
    return std::nullopt;
  }
  if (text.size() != length) return std::nullopt;
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[i]);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    point = (point << 6) | (next & 0x3F);
  }
  return point;
}

std::optional<unsigned long> function_key(std::string_view name) {
  // Accepts F1..F24 without leading zeros, so "F05" and "F0" fail. "F12" gives XK_F1 + 11, since
  // the F keysyms run consecutively.
  if (name.size() < 2 || name.size() > 3 || name[0] != 'F') return std::nullopt;
  unsigned number = 0;
  for (char c : name.substr(1)) {
    if (c < '0' || c > '9') return std::nullopt;
    number = number * 10 + static_cast<unsigned>(c - '0');
  }
  if (name[1] == '0' || number < 1 || number > 24) return std::nullopt;
  return XK_F1 + (number - 1);
}

std::optional<unsigned long> numpad_key(std::string_view name) {
  constexpr std::string_view prefix = "NUMPAD";
  // Exactly "NUMPAD" plus one digit; "NUMPAD7" gives XK_KP_0 + 7.
  if (name.size() != prefix.size() + 1 || name.substr(0, prefix.size()) != prefix) {
    return std::nullopt;
  }
  const char digit = name.back();
  if (digit < '0' || digit > '9') return std::nullopt;
  return XK_KP_0 + static_cast<unsigned long>(digit - '0');
}

std::optional<unsigned long> key_symbol(std::string_view name) {
  for (const auto& named : kNamedKeys) {
    if (named.name == name) return named.keysym;
  }
  if (auto f = function_key(name)) return f;
  if (auto pad = numpad_key(name)) return pad;
  auto point = single_code_point(name);
  if (!point) return std::nullopt;
  // Letters by their unshifted symbol, which every keyboard map lists.
  if (*point >= 'A' && *point <= 'Z') return XK_a + (*point - 'A');
  // Printable ASCII and Latin-1 keysyms equal their code points; other characters use
  // the Unicode keysym range.
  if ((*point > 0x20 && *point < 0x7F) || (*point >= 0xA0 && *point <= 0xFF)) return *point;
  // Outside Latin-1, the keysym is 0x01000000 plus the code point, so "€" (U+20AC) gives
  // 0x010020AC. Surrogates and values past U+10FFFF are rejected.
  if (*point > 0xFF && *point <= 0x10FFFF && !(*point >= 0xD800 && *point <= 0xDFFF)) {
    return 0x01000000UL + *point;
  }
  return std::nullopt;
}

// Empty parts are kept so parse_hotkey can reject them. "CTRL++" splits into "CTRL", "" and "".
std::vector<std::string_view> split_parts(std::string_view text) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    const auto plus = text.find('+', start);
    parts.push_back(text.substr(start, plus == std::string_view::npos ? plus : plus - start));
    if (plus == std::string_view::npos) break;
    start = plus + 1;
  }
  return parts;
}

std::string in_quotes(std::string_view text) {
  return "\"" + std::string(text) + "\"";
}

}  // namespace

// Matching runs on the upper-cased copy, while error texts quote the text as given.
Result<HotkeyCombination> parse_hotkey(std::string_view text) {
  if (text.empty()) return make_error("empty shortcut");
  const std::string upper = ascii_upper(text);
  HotkeyCombination combination;
  bool have_key = false;
  for (auto part : split_parts(upper)) {
    if (part.empty()) return make_error(in_quotes(text) + " has an empty part");
    if (auto bit = modifier_bit(part)) {
      // A modifier after the key is an error, not silently accepted.
      if (have_key) {
        return make_error(in_quotes(text) + ": the modifier " + std::string(part) +
                          " comes after the key " + combination.key +
                          "; modifiers must come first");
      }
      combination.modifiers |= *bit;
      continue;
    }
    if (have_key) {
      return make_error(in_quotes(text) + " names a second key (" + std::string(part) + " after " +
                        combination.key + "); a shortcut has exactly one key");
    }
    auto keysym = key_symbol(part);
    if (!keysym) {
      return make_error("unknown key name " + in_quotes(part) + " in " + in_quotes(text));
    }
    combination.keysym = *keysym;
    // Stored as written after upper-casing, so "ctrl+q" records key "Q" with keysym XK_q.
    combination.key = std::string(part);
    have_key = true;
  }
  // Catches texts made only of modifiers, such as "CTRL+ALT".
  if (!have_key) return make_error(in_quotes(text) + " has no key after its modifiers");
  return combination;
}

}  // namespace shell::x11
