#include "shell/pages/download_names.hpp"

namespace shell {

std::string download_base_name(std::string_view suggested) {
  if (auto slash = suggested.find_last_of("/\\"); slash != std::string_view::npos) {
    suggested.remove_prefix(slash + 1);
  }
  std::string name(suggested);
  // Control characters have no place in a file name.
  std::erase_if(name, [](char c) { return static_cast<unsigned char>(c) < 0x20; });
  if (name.empty() || name == "." || name == "..") return "download";
  return name;
}

namespace {

struct NameParts {
  std::string_view stem;
  std::string_view extension;  // with its dot, or empty
};

NameParts split_extension(std::string_view name) {
  if (auto dot = name.rfind('.'); dot != std::string_view::npos && dot > 0) {
    return {name.substr(0, dot), name.substr(dot)};
  }
  return {name, {}};
}

// The longest prefix of `text` of at most `bytes` bytes that ends on a character boundary.
std::string_view utf8_prefix(std::string_view text, std::size_t bytes) {
  if (text.size() <= bytes) return text;
  std::size_t end = bytes;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

// The name with `suffix` before its extension, the stem cut so that the whole takes at most
// `max_bytes`. An extension that would leave no room for a stem is cut with it instead.
std::string fitted(std::string_view name, std::string_view suffix, std::size_t max_bytes) {
  NameParts parts = split_extension(name);
  if (parts.extension.size() + suffix.size() >= max_bytes / 2) parts = {name, {}};
  const std::size_t tail = parts.extension.size() + suffix.size();
  const std::size_t room = max_bytes > tail ? max_bytes - tail : 0;
  return std::string(utf8_prefix(parts.stem, room)) + std::string(suffix) +
         std::string(parts.extension);
}

}  // namespace

std::string fit_file_name(std::string_view name, std::size_t max_bytes) {
  if (name.size() <= max_bytes) return std::string(name);
  return fitted(name, {}, max_bytes);
}

std::string free_download_name(std::string_view name,
                               const std::function<bool(const std::string&)>& taken,
                               std::size_t max_bytes) {
  std::string candidate = fit_file_name(name, max_bytes);
  if (!taken(candidate)) return candidate;
  for (unsigned n = 1;; ++n) {
    candidate = fitted(name, " (" + std::to_string(n) + ")", max_bytes);
    if (!taken(candidate)) return candidate;
  }
}

std::string download_folder(const char* xdg_download, std::string_view home) {
  std::string_view folder = xdg_download ? std::string_view(xdg_download) : std::string_view();
  while (folder.size() > 1 && folder.back() == '/') folder.remove_suffix(1);
  std::string_view home_trimmed = home;
  while (home_trimmed.size() > 1 && home_trimmed.back() == '/') home_trimmed.remove_suffix(1);
  if (folder.empty() || folder == home_trimmed) return std::string(home_trimmed) + "/Downloads";
  return std::string(folder);
}

bool is_page_download_uri(std::string_view uri, std::string_view own_origin) {
  if (uri.starts_with("data:")) return true;
  return uri.starts_with("blob:") && uri.substr(5).starts_with(own_origin);
}

}  // namespace shell
