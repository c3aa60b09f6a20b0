#include "shell/page_assets.hpp"

#include "shell/pages/perfect_hash.hpp"

namespace shell {

const Asset* PageAssets::find(std::string_view path) const {
  const auto slot = perfect_hash::candidate_slot(path, seed, displacements, table.size());
  if (!slot) return nullptr;
  const Asset& candidate = table[*slot];
  return candidate.path == path ? &candidate : nullptr;
}

std::span<const std::string_view> PageAssets::page_script_hashes(std::string_view path) const {
  const Asset* asset = find(path);
  return asset ? asset->inline_script_hashes : std::span<const std::string_view>{};
}

}  // namespace shell
