/*
 * Keeps up to two large byte vectors in one mutex-guarded list: give_back_byte_buffer adds a
 * returned vector and frees the smallest once more than two are held, and take_byte_buffer removes
 * the best-fitting one and hands it out zero-filled at the asked size.
 */
#include "shell/image/byte_buffers.hpp"

#include <algorithm>
#include <mutex>

namespace shell {
namespace {

constexpr std::size_t kSmallestKept = 1 << 20;
constexpr std::size_t kMostKept = 2;

std::mutex& kept_mutex() {
  static std::mutex mutex;
  return mutex;
}

std::vector<std::vector<uint8_t>>& kept() {
  static std::vector<std::vector<uint8_t>> buffers;
  return buffers;
}

}  // namespace

std::vector<uint8_t> take_byte_buffer(std::size_t size) {
  std::vector<uint8_t> buffer;
  {
    std::lock_guard lock(kept_mutex());
    auto& buffers = kept();
    // The smallest one that holds `size`, else the biggest (it grows once).
    auto best = buffers.end();
    for (auto it = buffers.begin(); it != buffers.end(); ++it) {
      if (best == buffers.end()) {
        best = it;
        continue;
      }
      const bool fits = it->capacity() >= size;
      const bool best_fits = best->capacity() >= size;
      // Example with kept capacities 2 MiB and 8 MiB: a 3 MiB request picks 8 MiB, the only fit; a
      // 10 MiB request also picks 8 MiB, the biggest, so resize grows it once.
      if (fits ? (!best_fits || it->capacity() < best->capacity())
               : (!best_fits && it->capacity() > best->capacity())) {
        best = it;
      }
    }
    if (best != buffers.end()) {
      buffer = std::move(*best);
      buffers.erase(best);
    }
  }
  // Clearing first makes resize value-initialise every byte, so reused memory comes back as zeros
  // rather than old contents.
  buffer.clear();
  buffer.resize(size);
  return buffer;
}

void give_back_byte_buffer(std::vector<uint8_t> buffer) {
  if (buffer.capacity() < kSmallestKept) return;
  std::lock_guard lock(kept_mutex());
  auto& buffers = kept();
  buffers.push_back(std::move(buffer));
  if (buffers.size() > kMostKept) {
    // Free the smallest.
    auto smallest = std::min_element(buffers.begin(), buffers.end(),
                                     [](auto& a, auto& b) { return a.capacity() < b.capacity(); });
    buffers.erase(smallest);
  }
}

}  // namespace shell
