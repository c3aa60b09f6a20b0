#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "shell/result.hpp"

namespace embed {

// One distinct file content; several paths may share it.
struct Content {
  std::string bytes;
  std::vector<std::string> inline_script_hashes;  // HTML only, in document order
  std::string compressed;                         // filled by compress_contents
};

struct PageEntry {
  std::string path;  // relative, "/"-separated, no leading "/"
  std::size_t content = 0;
};

struct PageCollection {
  std::vector<Content> contents;
  std::vector<PageEntry> entries;  // sorted by path
  std::vector<std::string> common_script_hashes;
};

// Paths under which the not-found page is also served.
inline constexpr std::string_view kNotFoundPage = "404.html";
inline constexpr std::string_view kNotFoundAliases[] = {"404/index.html", "_not-found/index.html"};

// The policy source of some bytes: "'sha256-" + base64 of the SHA-256 digest + "'".
std::string sha256_policy_source(std::string_view bytes);

// Every file under `pages_dir` plus the not-found aliases, contents deduplicated, the
// inline-script hashes of each HTML page and the hashes of every script file.
shell::Result<PageCollection> collect_pages(const std::filesystem::path& pages_dir);

}  // namespace embed
