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

std::string free_download_name(std::string_view name,
                               const std::function<bool(const std::string&)>& taken) {
  std::string candidate(name);
  if (!taken(candidate)) return candidate;
  std::string_view stem = name;
  std::string_view extension;
  if (auto dot = name.rfind('.'); dot != std::string_view::npos && dot > 0) {
    stem = name.substr(0, dot);
    extension = name.substr(dot);
  }
  for (unsigned n = 1;; ++n) {
    candidate = std::string(stem) + " (" + std::to_string(n) + ")" + std::string(extension);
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
