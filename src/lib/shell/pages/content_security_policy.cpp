/*
 * Appends sources to one directive of a Content-Security-Policy text, and checks nonces before
 * they go into a policy. find_directive splits the policy at semicolons, matches names case-blind
 * and returns offsets into the original text, so add_policy_sources can insert in place. When the
 * directive is absent, it is appended with a copy of default-src's values.
 */
#include "shell/pages/content_security_policy.hpp"

#include <optional>

namespace shell {
namespace {

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

// ASCII-only case folding: bytes outside A-Z must match exactly.
bool equals_nocase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i];
    char y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

struct Directive {
  std::string_view name;
  std::string_view values;   // after the name, trimmed
  std::size_t text_end = 0;  // offset in the policy just after the directive's last character
};

// The first piece whose name matches wins. Example: for "img-src" in "default-src 'self'; img-src
// *", the second piece trims to "img-src *", giving values "*" and text_end at the policy's end.
std::optional<Directive> find_directive(std::string_view policy, std::string_view name) {
  std::size_t begin = 0;
  // `<=` also visits the empty piece after a trailing ';'; begin = end + 1 then passes the size
  // and ends the loop.
  while (begin <= policy.size()) {
    std::size_t end = policy.find(';', begin);
    if (end == std::string_view::npos) end = policy.size();
    std::size_t first = begin;
    while (first < end && is_space(policy[first])) ++first;
    std::size_t last = end;
    while (last > first && is_space(policy[last - 1])) --last;
    std::size_t name_end = first;
    while (name_end < last && !is_space(policy[name_end])) ++name_end;
    const std::string_view directive_name = policy.substr(first, name_end - first);
    // Empty pieces such as those from ";;" have no name and are skipped.
    if (!directive_name.empty() && equals_nocase(directive_name, name)) {
      std::size_t values_begin = name_end;
      while (values_begin < last && is_space(policy[values_begin])) ++values_begin;
      // text_end is before any trailing spaces, so inserted sources join the directive's own
      // values.
      return Directive{directive_name, policy.substr(values_begin, last - values_begin), last};
    }
    begin = end + 1;
  }
  return std::nullopt;
}

}  // namespace

std::string add_policy_sources(std::string_view policy, std::string_view directive,
                               std::span<const std::string_view> sources) {
  std::string added;
  for (std::string_view source : sources) {
    added += ' ';
    added += source;
  }
  std::string out(policy);
  if (sources.empty()) return out;
  if (const auto found = find_directive(policy, directive)) {
    // "script-src 'self'" with " 'x'" inserted at text_end becomes "script-src 'self' 'x'".
    out.insert(found->text_end, added);
    return out;
  }
  const auto fallback = find_directive(policy, "default-src");
  if (!fallback) return out;
  while (!out.empty() && (is_space(out.back()) || out.back() == ';')) out.pop_back();
  if (!out.empty()) out += "; ";
  out += directive;
  if (!fallback->values.empty()) {
    out += ' ';
    out += fallback->values;
  }
  out += added;
  return out;
}

// Only base64 and URL-safe base64 characters pass, so a nonce cannot hold a quote, space or ';'.
bool is_valid_policy_nonce(std::string_view nonce) {
  if (nonce.empty()) return false;
  for (char c : nonce) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                    c == '+' || c == '/' || c == '=' || c == '-' || c == '_';
    if (!ok) return false;
  }
  return true;
}

}  // namespace shell
