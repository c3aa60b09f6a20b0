/*
 * Checks parse_hotkey on its own, with no X server involved. One table lists texts that must read
 * to an exact modifier mask and keysym; the other lists texts that must be refused with an exact
 * message. Both tables are walked in a loop, and the row's text is streamed into every failure so
 * the failing row is named.
 */
#include "shell/platform/x11/x11_hotkey_grammar.hpp"

#include <X11/keysym.h>
#include <gtest/gtest.h>

namespace {

using shell::x11::kHotkeyAlt;
using shell::x11::kHotkeyCtrl;
using shell::x11::kHotkeyShift;
using shell::x11::parse_hotkey;

// One row of the accepted table: the input text, the bitwise OR of the expected kHotkey flags (0
// for none), and the expected keysym.
struct Case {
  const char* text;
  unsigned modifiers;
  unsigned long keysym;
};

// Names are read without regard to case and with aliases such as CONTROL, ARROWUP and ESC. A
// repeated modifier, as in SHIFT+SHIFT, sets its bit once and adds nothing more.
TEST(HotkeyGrammar, ReadsModifiersAndTheKeysThePagesRecord) {
  const Case cases[] = {
      {"CTRL+SHIFT+F12", kHotkeyCtrl | kHotkeyShift, XK_F12},
      {"ctrl+shift+f12", kHotkeyCtrl | kHotkeyShift, XK_F12},
      {"CONTROL+ALT+SPACE", kHotkeyCtrl | kHotkeyAlt, XK_space},
      {"SHIFT+SHIFT+F1", kHotkeyShift, XK_F1},
      {"CTRL+F24", kHotkeyCtrl, XK_F24},
      {"ALT+A", kHotkeyAlt, XK_a},
      {"ALT+Z", kHotkeyAlt, XK_z},
      {"ALT+0", kHotkeyAlt, XK_0},
      {"CTRL+ARROWUP", kHotkeyCtrl, XK_Up},
      {"CTRL+LEFT", kHotkeyCtrl, XK_Left},
      {"CTRL+PAGEDOWN", kHotkeyCtrl, XK_Next},
      {"CTRL+ENTER", kHotkeyCtrl, XK_Return},
      {"CTRL+ESC", kHotkeyCtrl, XK_Escape},
      {"CTRL+TAB", kHotkeyCtrl, XK_Tab},
      {"CTRL+PRINTSCREEN", kHotkeyCtrl, XK_Print},
      {"CTRL+NUMPAD7", kHotkeyCtrl, XK_KP_7},
      {"SHIFT+!", kHotkeyShift, XK_exclam},
      {"CTRL+-", kHotkeyCtrl, XK_minus},
      {"CTRL+\xc3\xb1", kHotkeyCtrl, 0xf1},                     // ñ, Latin-1
      {"CTRL+\xe2\x82\xac", kHotkeyCtrl, 0x01000000 + 0x20ac},  // €, Unicode keysym
      // No modifier at all is still a readable combination.
      {"F5", 0, XK_F5},
  };
  for (const auto& c : cases) {
    auto parsed = parse_hotkey(c.text);
    // ASSERT stops at the first unreadable row, because value() is only read once ok() holds; the
    // parser's own error text is printed to show why the row was refused.
    ASSERT_TRUE(parsed.ok()) << c.text << ": " << parsed.error_text();
    EXPECT_EQ(parsed.value().modifiers, c.modifiers) << c.text;
    EXPECT_EQ(parsed.value().keysym, c.keysym) << c.text;
  }
}

TEST(HotkeyGrammar, RefusesWhatIsNoSingleKnownKey) {
  const std::pair<const char*, const char*> cases[] = {
      {"CTRL+F0", "unknown key name \"F0\" in \"CTRL+F0\""},
      {"CTRL+F25", "unknown key name \"F25\" in \"CTRL+F25\""},
      {"CTRL+F012", "unknown key name \"F012\" in \"CTRL+F012\""},
      {"CTRL+META", "unknown key name \"META\" in \"CTRL+META\""},
      {"CTRL+\t", "unknown key name \"\t\" in \"CTRL+\t\""},
      {"CTRL+AB", "unknown key name \"AB\" in \"CTRL+AB\""},
      {"CTRL+F1+F2",
       "\"CTRL+F1+F2\" names a second key (F2 after F1); a shortcut has exactly one key"},
      {"F1+SHIFT",
       "\"F1+SHIFT\": the modifier SHIFT comes after the key F1; modifiers must come first"},
      {"CTRL+", "\"CTRL+\" has an empty part"},
      {"+A", "\"+A\" has an empty part"},
      {"ALT", "\"ALT\" has no key after its modifiers"},
  };
  // Each refusal is compared against the whole message, so any change to a message's wording or
  // quoting must be made in its row here as well.
  for (const auto& [text, message] : cases) {
    auto parsed = parse_hotkey(text);
    ASSERT_FALSE(parsed.ok()) << text;
    EXPECT_EQ(parsed.error_text(), message);
  }
}

}  // namespace
