/*
 * Finds an asset by hashing its path to its one possible slot, then checking that slot's stored
 * path matches exactly.
 */
#include "shell/page_assets.hpp"

#include "shell/pages/perfect_hash.hpp"

namespace shell {

const Asset* PageAssets::find(std::string_view path) const {
  const auto slot = perfect_hash::candidate_slot(path, seed, displacements, table.size());
  if (!slot) return nullptr;
  const Asset& candidate = table[*slot];
  return candidate.path == path ? &candidate : nullptr;
}

}  // namespace shell
