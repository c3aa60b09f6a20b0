#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace shell::perfect_hash {

// A minimal perfect hash over a set of keys: `slots[i]` is the slot of keys[i]; the
// slots are a permutation of 0..n-1.
struct Table {
  uint64_t seed = 0;
  std::vector<uint32_t> displacements;  // one per bucket
  std::vector<std::size_t> slots;
};

// Searches seeds until every bucket finds a displacement that puts its keys into free
// slots. Nothing for duplicate keys, or when no seed within the limit works.
std::optional<Table> build_table(std::span<const std::string> keys, uint32_t max_seeds = 10000);

}  // namespace shell::perfect_hash
