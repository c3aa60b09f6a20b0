/*
 * Tests the window-label glob match, the check that a grant covers both a window and an operation,
 * and the text given when an operation is refused.
 */
#include "shell/permissions.hpp"

#include <gtest/gtest.h>

namespace {

// Matching is whole-label and case-sensitive, '*' matches any run including the empty one, and an
// empty pattern matches no label. "a*b*c" against "aXbYbZc" needs the first '*' to settle on a
// later 'b'.
TEST(Permissions, WindowPatterns) {
  const struct {
    std::string_view pattern;
    std::string_view label;
    bool matches;
  } cases[] = {
      {"main", "main", true},       {"main", "mainx", false},   {"main", "mai", false},
      {"main", "Main", false},      {"*", "anything", true},    {"*", "", true},
      {"float*", "floating", true}, {"*ing", "floating", true}, {"c*e", "capture", true},
      {"c*e", "capturex", false},   {"a*b*c", "aXbYbZc", true}, {"", "main", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(shell::window_matches_pattern(c.pattern, c.label), c.matches)
        << c.pattern << " vs " << c.label;
  }
}

// An operation is allowed only when the window is among the grant's windows and the operation name
// equals a listed one exactly. Near spellings, a trailing space, an unlisted window and an empty
// label are all refused.
TEST(Permissions, OperationNeedsACoveredWindowAndAnAllowedName) {
  const shell::PermissionGrant grant{"all-windows",
                                     {"main", "capture", "floating"},
                                     {"window.show", "dialog.open", "event.listen"}};
  const struct {
    std::string_view window;
    std::string_view operation;
    bool allowed;
  } cases[] = {
      {"main", "window.show", true},
      {"capture", "dialog.open", true},
      {"floating", "event.listen", true},
      {"main", "window.set_title", false},
      {"main", "global-shortcut.register", false},
      {"main", "window.sho", false},
      {"main", "window.show ", false},
      {"settings", "window.show", false},
      {"", "window.show", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(shell::is_operation_allowed(grant, c.window, c.operation), c.allowed)
        << c.window << " " << c.operation;
  }
}

// The refusal text is the operation, then the window label in double quotes.
TEST(Permissions, RefusalNamesTheOperationAndTheWindow) {
  EXPECT_EQ(shell::operation_refused_text("window.set_title", "main"),
            "window.set_title not allowed on window \"main\"");
  EXPECT_EQ(shell::operation_refused_text("window.show", "other"),
            "window.show not allowed on window \"other\"");
}

}  // namespace
