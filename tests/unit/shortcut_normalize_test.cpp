#include <gtest/gtest.h>

#include <string>

#include "host/shortcut.hpp"

namespace {

constexpr char kRefused[] = "Usa Ctrl, Alt o Shift como modificador";
constexpr char kIncomplete[] =
    "El atajo debe combinar Ctrl/Alt/Shift con una tecla (ej. Ctrl+Shift+F12)";

struct Accepted {
  const char* text;
  const char* normalized;
};

TEST(NormalizeShortcut, AcceptsModifierAndKeyInAnySpellingAndKeepsOrder) {
  const Accepted cases[] = {
      {"Ctrl + Shift + F12", "CTRL+SHIFT+F12"},
      {"CTRL + SHIFT + F12", "CTRL+SHIFT+F12"},
      {"ctrl+shift+f12", "CTRL+SHIFT+F12"},
      {"  ctrl ++  alt+ space  ", "CTRL+ALT+SPACE"},
      {"Ctrl + Alt + Space", "CTRL+ALT+SPACE"},
      {"Control + A", "CONTROL+A"},
      // Order, repeats and the number of keys are the hotkey service's business.
      {"Ctrl + A + B", "CTRL+A+B"},
      {"A + Ctrl", "A+CTRL"},
      {"Shift+Shift+1", "SHIFT+SHIFT+1"},
      // Only the exact refused names are refused; anything else counts as a key.
      {"Ctrl + Windows", "CTRL+WINDOWS"},
      {"Ctrl + Metal", "CTRL+METAL"},
      // Upper-casing is ASCII only.
      {"alt + \xc3\xb1", "ALT+\xc3\xb1"},
      // A tab is not a separator: it stays inside the part.
      {"Ctrl + \t", "CTRL+\t"},
      {"Ctrl + S\tX", "CTRL+S\tX"},
  };
  for (const auto& c : cases) {
    auto result = host::normalize_shortcut(c.text);
    ASSERT_TRUE(result.ok()) << "'" << c.text << "' refused: " << result.error_text();
    EXPECT_EQ(result.value(), c.normalized) << "for '" << c.text << "'";
  }
}

struct Refused {
  const char* text;
  const char* message;
};

TEST(NormalizeShortcut, RefusesWithTheRightMessage) {
  const Refused cases[] = {
      {"Win + S", kRefused},
      {"Ctrl + Win + S", kRefused},
      {"Ctrl + Meta", kRefused},
      {"cmd + a", kRefused},
      {"Alt + super + X", kRefused},
      // The refused modifiers win even when the combination is incomplete too.
      {"Meta", kRefused},
      {"Win + Super", kRefused},
      {"F12 + win", kRefused},
      {"F12", kIncomplete},
      {"Shift", kIncomplete},
      {"Ctrl + Shift", kIncomplete},
      {"Control+Alt+Shift+Ctrl", kIncomplete},
      {"", kIncomplete},
      {"   ", kIncomplete},
      {" + ++ + ", kIncomplete},
      // A tab glues "Ctrl" and "S" into one part that is no modifier.
      {"Ctrl\tS", kIncomplete},
      {"Ctrl\t+ S", kIncomplete},
      {"A + B", kIncomplete},
  };
  for (const auto& c : cases) {
    auto result = host::normalize_shortcut(c.text);
    ASSERT_FALSE(result.ok()) << "'" << c.text << "' accepted as " << result.value();
    EXPECT_EQ(result.error_text(), c.message) << "for '" << c.text << "'";
  }
}

}  // namespace
