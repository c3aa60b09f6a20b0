/*
 * Walks the pages folder and builds a deduplicated page collection along with the script hashes a
 * content security policy needs. Files are gathered recursively, sorted by their relative
 * "/"-separated path, read, and added through a map keyed by their full bytes, so identical files
 * share one Content. Each HTML content keeps the hashes of its inline scripts, and each .js or
 * .mjs file adds its hash to a common list. Finally the not-found page is registered under its
 * aliases and the entries are re-sorted by path.
 */
#include "page_collect.hpp"

#include <glib.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>
#include <unordered_map>

#include "shell/pages/html_scan.hpp"

namespace embed {
namespace {

using shell::make_error;
using shell::Result;

struct ChecksumDeleter {
  void operator()(GChecksum* checksum) const { g_checksum_free(checksum); }
};
struct GFreeDeleter {
  void operator()(gchar* text) const { g_free(text); }
};

// Only ASCII letters change; every other byte passes through.
std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

bool has_extension(std::string_view path, std::initializer_list<std::string_view> extensions) {
  const std::string name = lower(path);
  return std::ranges::any_of(extensions, [&](std::string_view ext) { return name.ends_with(ext); });
}

Result<std::string> read_file(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return make_error(file.string() + ": cannot be read");
  std::stringstream bytes;
  bytes << in.rdbuf();
  if (in.bad()) return make_error(file.string() + ": read failed");
  return bytes.str();
}

std::vector<std::string> inline_script_hashes(std::string_view html) {
  std::vector<std::string> hashes;
  for (const auto& element : shell::find_script_and_style_elements(html)) {
    // Scripts with a src attribute carry no inline code to hash, and a repeated hash is kept once,
    // at its first position.
    if (element.name != "script" || element.has_src) continue;
    std::string hash = sha256_policy_source(element.content(html));
    if (std::ranges::find(hashes, hash) == hashes.end()) hashes.push_back(std::move(hash));
  }
  return hashes;
}

}  // namespace

std::string sha256_policy_source(std::string_view bytes) {
  std::unique_ptr<GChecksum, ChecksumDeleter> checksum(g_checksum_new(G_CHECKSUM_SHA256));
  g_checksum_update(checksum.get(), reinterpret_cast<const guchar*>(bytes.data()),
                    static_cast<gssize>(bytes.size()));
  // A SHA-256 digest is 32 bytes; length goes in as the buffer size and comes back as the number
  // of bytes written.
  guint8 digest[32];
  gsize length = sizeof digest;
  g_checksum_get_digest(checksum.get(), digest, &length);
  std::unique_ptr<gchar, GFreeDeleter> encoded(g_base64_encode(digest, length));
  return "'sha256-" + std::string(encoded.get()) + "'";
}

Result<PageCollection> collect_pages(const std::filesystem::path& pages_dir) {
  std::error_code error;
  if (!std::filesystem::is_directory(pages_dir, error)) {
    return make_error(pages_dir.string() + ": not a folder");
  }
  std::vector<std::pair<std::string, std::filesystem::path>> files;
  for (auto it = std::filesystem::recursive_directory_iterator(pages_dir, error);
       !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
    if (!it->is_regular_file(error)) continue;
    files.emplace_back(it->path().lexically_relative(pages_dir).generic_string(), it->path());
  }
  if (error) return make_error(pages_dir.string() + ": " + error.message());
  // Sorting by relative path makes the entry order, and with it the content indexes, independent
  // of directory iteration order.
  std::ranges::sort(files);

  PageCollection pages;
  std::unordered_map<std::string, std::size_t> content_index;
  auto add = [&](std::string path, std::string bytes) {
    // The map is keyed by the whole content, so a later file with identical bytes only adds an
    // entry pointing at the earlier index. The inline hashes therefore follow the first file's
    // extension: a .txt file followed by an identical .html file yields none.
    auto [found, inserted] = content_index.try_emplace(bytes, pages.contents.size());
    if (inserted) {
      Content content;
      if (has_extension(path, {".html", ".htm"}))
        content.inline_script_hashes = inline_script_hashes(bytes);
      content.bytes = std::move(bytes);
      pages.contents.push_back(std::move(content));
    }
    pages.entries.push_back(PageEntry{std::move(path), found->second});
  };

  for (const auto& [path, file] : files) {
    auto bytes = read_file(file);
    if (!bytes) return bytes.error();
    // has_extension lowercases the path, so ".JS" files count too; each distinct hash joins the
    // common list once.
    if (has_extension(path, {".js", ".mjs"})) {
      std::string hash = sha256_policy_source(bytes.value());
      if (std::ranges::find(pages.common_script_hashes, hash) == pages.common_script_hashes.end()) {
        pages.common_script_hashes.push_back(std::move(hash));
      }
    }
    add(path, std::move(bytes.value()));
  }

  // Aliases reuse the not-found page's content index and are added only where no real file already
  // has that path. Appending them breaks the path order, hence the re-sort.
  const auto not_found = std::ranges::find(pages.entries, kNotFoundPage, &PageEntry::path);
  if (not_found != pages.entries.end()) {
    const std::size_t content = not_found->content;
    for (std::string_view alias : kNotFoundAliases) {
      if (std::ranges::find(pages.entries, alias, &PageEntry::path) == pages.entries.end()) {
        pages.entries.push_back(PageEntry{std::string(alias), content});
      }
    }
    std::ranges::sort(pages.entries, {}, &PageEntry::path);
  }
  return pages;
}

}  // namespace embed
