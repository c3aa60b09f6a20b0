#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace shell::perfect_hash {

// Hash-and-displace lookup over a table built at build time: a key's first hash picks a
// bucket, the bucket's displacement moves the key to its own slot. Every key of the
// table lands in a distinct slot, so a lookup is two cheap hashes and one comparison.
// The builder (perfect_hash_builder.hpp) and the lookup share these functions.

inline constexpr uint64_t mix(uint64_t x) {
  x ^= x >> 30;
  x *= 0xbf58476d1ce4e5b9ull;
  x ^= x >> 27;
  x *= 0x94d049bb133111ebull;
  x ^= x >> 31;
  return x;
}

inline constexpr uint64_t hash_key(std::string_view key, uint64_t seed) {
  uint64_t h = 0xcbf29ce484222325ull ^ mix(seed);
  for (char c : key) {
    h ^= static_cast<unsigned char>(c);
    h *= 0x100000001b3ull;
  }
  return mix(h ^ key.size());
}

inline constexpr std::size_t bucket_of(uint64_t hash, std::size_t bucket_count) {
  return static_cast<std::size_t>((hash >> 32) % bucket_count);
}

inline constexpr std::size_t slot_of(uint64_t hash, uint32_t displacement, std::size_t slot_count) {
  return static_cast<std::size_t>(mix(hash + displacement * 0x9e3779b97f4a7c15ull) % slot_count);
}

// The slot where `key` would be stored, or nothing for an empty table. The caller still
// compares the key stored in that slot: a key outside the table lands somewhere too.
inline constexpr std::optional<std::size_t> candidate_slot(std::string_view key, uint64_t seed,
                                                           std::span<const uint32_t> displacements,
                                                           std::size_t slot_count) {
  if (slot_count == 0 || displacements.empty()) return std::nullopt;
  const uint64_t hash = hash_key(key, seed);
  return slot_of(hash, displacements[bucket_of(hash, displacements.size())], slot_count);
}

}  // namespace shell::perfect_hash
