/*
 * Builds the hash-and-displace table that perfect_hash.hpp's lookup reads. build_table rejects
 * duplicate keys, then tries seeds from 1 upward. try_seed hashes each key once, groups keys into
 * buckets and places the largest buckets first, searching each for the smallest displacement that
 * sends all its keys to distinct free slots.
 */
#include "shell/pages/perfect_hash_builder.hpp"

#include <algorithm>
#include <numeric>
#include <unordered_set>

#include "shell/pages/perfect_hash.hpp"

namespace shell::perfect_hash {
namespace {

// Average keys per bucket: small enough that displacements are found quickly, large
// enough that the displacement table stays a fraction of the key count.
constexpr std::size_t kKeysPerBucket = 4;
// A bucket with no fitting displacement below this bound rejects the whole seed.
constexpr uint32_t kMaxDisplacement = 1u << 20;

std::optional<Table> try_seed(std::span<const std::string> keys, uint64_t seed) {
  const std::size_t n = keys.size();
  // About four keys per bucket, rounded up and at least one: 10 keys give 3 buckets.
  const std::size_t bucket_count =
      std::max<std::size_t>(1, (n + kKeysPerBucket - 1) / kKeysPerBucket);
  std::vector<uint64_t> hashes(n);
  std::vector<std::vector<std::size_t>> buckets(bucket_count);
  for (std::size_t i = 0; i < n; ++i) {
    hashes[i] = hash_key(keys[i], seed);
    buckets[bucket_of(hashes[i], bucket_count)].push_back(i);
  }
  std::vector<std::size_t> order(bucket_count);
  std::iota(order.begin(), order.end(), 0);
  // Large buckets are hardest to place, so they go while most slots are free; the stable sort
  // keeps equal sizes in bucket order, making the result repeatable.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return buckets[a].size() > buckets[b].size();
  });

  Table table;
  table.seed = seed;
  table.displacements.assign(bucket_count, 0);
  table.slots.assign(n, 0);
  // taken holds slots claimed by earlier buckets; wanted holds this attempt's, so two keys of one
  // bucket cannot share a slot.
  std::vector<bool> taken(n, false);
  std::vector<std::size_t> wanted;
  for (std::size_t bucket : order) {
    const auto& members = buckets[bucket];
    if (members.empty()) break;  // sorted by size: the rest are empty too
    bool placed = false;
    for (uint32_t d = 0; d < kMaxDisplacement && !placed; ++d) {
      wanted.clear();
      placed = true;
      for (std::size_t key : members) {
        const std::size_t slot = slot_of(hashes[key], d, n);
        if (taken[slot] || std::find(wanted.begin(), wanted.end(), slot) != wanted.end()) {
          placed = false;
          break;
        }
        wanted.push_back(slot);
      }
      // Slots are committed only when every member fits, so n keys fill n distinct slots.
      if (placed) {
        table.displacements[bucket] = d;
        for (std::size_t k = 0; k < members.size(); ++k) {
          taken[wanted[k]] = true;
          table.slots[members[k]] = wanted[k];
        }
      }
    }
    if (!placed) return std::nullopt;
  }
  return table;
}

}  // namespace

// Duplicate keys hash alike and could never get distinct slots, so they are rejected up front.
std::optional<Table> build_table(std::span<const std::string> keys, uint32_t max_seeds) {
  std::unordered_set<std::string> distinct(keys.begin(), keys.end());
  if (distinct.size() != keys.size()) return std::nullopt;
  for (uint32_t seed = 1; seed <= max_seeds; ++seed) {
    if (auto table = try_seed(keys, seed)) return table;
  }
  return std::nullopt;
}

}  // namespace shell::perfect_hash
