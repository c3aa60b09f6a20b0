#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "shell/result.hpp"

namespace shell {

// A grant of framework operations to the pages of some windows. Operations are named
// "<extension>.<operation>" ("window.show"); window patterns are labels in which "*"
// stands for any run of characters.
struct PermissionGrant {
  std::string identifier;
  std::vector<std::string> windows;
  std::vector<std::string> allowed;
};

bool window_matches_pattern(std::string_view pattern, std::string_view window_label);

// True when the window's label matches one of the grant's patterns and the grant allows
// the operation.
bool is_operation_allowed(const PermissionGrant& grant, std::string_view window_label,
                          std::string_view operation);

// The refusal text a page sees: `window.set_title not allowed on window "main"`.
std::string operation_refused_text(std::string_view operation, std::string_view window_label);

}  // namespace shell
