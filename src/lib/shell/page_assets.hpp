#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace shell {

// One file of the built pages, stored as a Brotli stream. Aliases of one content point
// at the same bytes.
struct Asset {
  std::string_view path;  // relative to the pages folder, no leading "/": "capture/index.html"
  const unsigned char* compressed = nullptr;
  std::size_t compressed_size = 0;
  std::size_t original_size = 0;
  // HTML pages: the policy hashes ("'sha256-...'") of the page's inline script elements.
  std::span<const std::string_view> inline_script_hashes;
};

// The embedded pages: a constant table made at build time, looked up through a minimal
// perfect hash (`table` is indexed by slot), plus the policy hashes of every script file.
struct PageAssets {
  std::span<const Asset> table;
  std::span<const uint32_t> displacements;
  uint64_t seed = 0;
  std::span<const std::string_view> common_script_hashes;

  // The asset stored under exactly this path, or nullptr.
  const Asset* find(std::string_view path) const;
};

// The pages built into this executable (defined by the generated source).
const PageAssets& embedded_page_assets();

}  // namespace shell
