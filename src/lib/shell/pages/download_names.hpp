#pragma once

// Where a page's download is saved: the folder and a name that keeps what is already there.
// Portable: no GTK or WebKit header.

#include <functional>
#include <string>
#include <string_view>

namespace shell {

// The page's suggested name reduced to one plain file name: no folders, never "." or "..";
// "download" when nothing is left.
std::string download_base_name(std::string_view suggested);

// The name cut to at most `max_bytes` bytes, keeping its last extension (when that is short
// enough to keep) and never splitting a UTF-8 character.
std::string fit_file_name(std::string_view name, std::size_t max_bytes);

// The first of "a.png", "a (1).png", "a (2).png", ... that `taken` says is free, each cut to
// `max_bytes` (what the file system takes for one name). The number goes before the last
// extension; a name starting with its only dot (".png") has none.
std::string free_download_name(std::string_view name,
                               const std::function<bool(const std::string&)>& taken,
                               std::size_t max_bytes = 255);

// The user's download folder: the XDG one, unless it is unset or is the home folder itself
// (what `xdg-user-dir DOWNLOAD` answers when none is configured); then ~/Downloads.
std::string download_folder(const char* xdg_download, std::string_view home);

// True for the navigations a page turns into downloads: its own data: and blob: URLs.
bool is_page_download_uri(std::string_view uri, std::string_view own_origin);

}  // namespace shell
