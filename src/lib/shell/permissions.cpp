/*
 * Decides whether a page in a labelled window may run a named operation. A grant covers the window
 * when any of its patterns matches the label, where "*" matches any run of characters. The grant
 * allows the operation only when that exact name is in its list. operation_refused_text builds the
 * message a page gets on refusal.
 */
#include "shell/permissions.hpp"

#include <algorithm>

namespace shell {

bool window_matches_pattern(std::string_view pattern, std::string_view label) {
  // Greedy matching with backtracking to the last "*".
  std::size_t p = 0;
  std::size_t l = 0;
  std::size_t star = std::string_view::npos;
  std::size_t star_label = 0;
  while (l < label.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      star_label = l;
    } else if (p < pattern.size() && pattern[p] == label[l]) {
      ++p;
      ++l;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      // On a mismatch after a "*", the star takes one more label character and matching resumes
      // just past it. For example, "a*c" against "abbc" retries "c" at b, then b, then c, and
      // succeeds.
      l = ++star_label;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // Trailing stars match nothing, so "main*" matches "main".
  return p == pattern.size();
}

bool is_operation_allowed(const PermissionGrant& grant, std::string_view window_label,
                          std::string_view operation) {
  const bool window_covered = std::ranges::any_of(grant.windows, [&](const std::string& pattern) {
    return window_matches_pattern(pattern, window_label);
  });
  return window_covered && std::ranges::find(grant.allowed, operation) != grant.allowed.end();
}

std::string operation_refused_text(std::string_view operation, std::string_view window_label) {
  return std::string(operation) + " not allowed on window \"" + std::string(window_label) + "\"";
}

}  // namespace shell
