#include "export/windows_path.hpp"

#include <string>
#include <utility>

namespace image_export {
namespace {

enum class PrefixKind { kNone, kVerbatim, kVerbatimUnc, kVerbatimDisk, kDeviceNs, kUnc, kDisk };

struct Prefix {
  PrefixKind kind = PrefixKind::kNone;
  std::size_t length = 0;

  bool verbatim() const {
    return kind == PrefixKind::kVerbatim || kind == PrefixKind::kVerbatimUnc ||
           kind == PrefixKind::kVerbatimDisk;
  }
  // Every prefix but a bare drive implies a root.
  bool implies_root() const { return kind != PrefixKind::kNone && kind != PrefixKind::kDisk; }
};

bool is_separator(char c) {
  return c == '/' || c == '\\';
}
bool is_verbatim_separator(char c) {
  return c == '\\';
}
bool is_drive_letter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool starts_with_drive(std::string_view text) {
  return text.size() >= 2 && is_drive_letter(text[0]) && text[1] == ':';
}

// "C:" followed by nothing or by "\": the only drive form recognised after "\\?\".
bool is_exact_drive(std::string_view text) {
  return starts_with_drive(text) && (text.size() == 2 || is_verbatim_separator(text[2]));
}

// Splits at the first separator: the component before it and the text after it.
std::pair<std::string_view, std::string_view> split_component(std::string_view text,
                                                              bool verbatim) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (verbatim ? is_verbatim_separator(text[i]) : is_separator(text[i])) {
      return {text.substr(0, i), text.substr(i + 1)};
    }
  }
  return {text, std::string_view{}};
}

Prefix parse_prefix(std::string_view path) {
  // The prefix forms are matched on the first eight bytes with "/" read as "\"; the
  // verbatim marker itself must be spelled with "\" only.
  std::string head(path.substr(0, 8));
  for (char& c : head) {
    if (c == '/') c = '\\';
  }
  auto head_has = [&](std::size_t at, std::string_view literal) {
    return head.size() >= at + literal.size() && head.compare(at, literal.size(), literal) == 0;
  };

  if (!head_has(0, "\\\\")) {
    if (starts_with_drive(path)) return {PrefixKind::kDisk, 2};
    return {};
  }
  if (head_has(2, "?\\") && path.substr(0, 4).find('/') == std::string_view::npos) {
    if (head_has(4, "UNC\\")) {
      auto [server, rest] = split_component(path.substr(8), true);
      auto share = split_component(rest, true).first;
      return {PrefixKind::kVerbatimUnc, 8 + server.size() + (share.empty() ? 0 : 1 + share.size())};
    }
    std::string_view rest = path.substr(4);
    if (is_exact_drive(rest)) return {PrefixKind::kVerbatimDisk, 6};
    return {PrefixKind::kVerbatim, 4 + split_component(rest, true).first.size()};
  }
  if (head_has(2, ".\\")) {
    return {PrefixKind::kDeviceNs, 4 + split_component(path.substr(4), false).first.size()};
  }
  auto [server, rest] = split_component(path.substr(2), false);
  auto share = split_component(rest, false).first;
  if (server.empty() || share.empty()) return {};  // "\\" alone is just a root
  return {PrefixKind::kUnc, 2 + server.size() + 1 + share.size()};
}

}  // namespace

std::optional<std::string_view> windows_file_name(std::string_view path) {
  const Prefix prefix = parse_prefix(path);
  const bool verbatim = prefix.verbatim();
  auto separates = [verbatim](char c) {
    return verbatim ? is_verbatim_separator(c) : is_separator(c);
  };
  const std::string_view after_prefix = path.substr(prefix.length);
  const bool physical_root = !after_prefix.empty() && is_separator(after_prefix[0]);
  const bool rooted = physical_root || prefix.implies_root();

  // A leading "." component of a relative path stays part of the path's start.
  auto leading_dot = [&](std::string_view current) {
    if (rooted) return false;
    std::string_view rest = current.substr(prefix.length);
    return !rest.empty() && rest[0] == '.' && (rest.size() == 1 || separates(rest[1]));
  };

  // Take components from the end until one counts.
  std::string_view current = path;
  for (;;) {
    const std::size_t body_start =
        prefix.length + (physical_root ? 1 : 0) + (leading_dot(current) ? 1 : 0);
    if (current.size() <= body_start) return std::nullopt;
    std::string_view body = current.substr(body_start);
    std::size_t cut = body.size();
    while (cut > 0 && !separates(body[cut - 1])) --cut;
    std::string_view component = body.substr(cut);
    current.remove_suffix(component.size() + (cut > 0 ? 1 : 0));
    if (component.empty()) continue;
    if (component == ".") {
      if (verbatim) return std::nullopt;
      continue;
    }
    if (component == "..") return std::nullopt;
    return component;
  }
}

}  // namespace image_export
