/*
 * Compresses each distinct content of a page collection with Brotli, picking the encoder mode from
 * a file extension and the quality from the content's size. compress_contents first maps every
 * content to the path of the first entry that refers to it. A pool of threads then takes content
 * indexes from a shared atomic counter, and each thread writes only its own Content::compressed
 * slot. The first error text is kept under a mutex and returned after all threads have joined.
 */
#include "compress.hpp"

#include <brotli/encode.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace embed {
namespace {

// Matching is case-sensitive, so "INDEX.HTML" gets the generic mode; so does an empty path, which
// a content reaches when no entry refers to it.
BrotliEncoderMode mode_for(std::string_view path) {
  auto ends = [&](std::string_view ext) { return path.ends_with(ext); };
  if (ends(".woff2") || ends(".woff") || ends(".ttf") || ends(".otf")) return BROTLI_MODE_FONT;
  if (ends(".html") || ends(".htm") || ends(".js") || ends(".mjs") || ends(".css") ||
      ends(".json") || ends(".svg") || ends(".txt") || ends(".map")) {
    return BROTLI_MODE_TEXT;
  }
  return BROTLI_MODE_GENERIC;
}

}  // namespace

shell::Result<std::string> brotli_compress(std::string_view path, std::string_view bytes) {
  // Only contents strictly larger than kLargeContent use the lower quality; a content of exactly
  // kLargeContent bytes keeps the higher one.
  const int quality = bytes.size() > kLargeContent ? kLargeQuality : kSmallQuality;
  std::string out(BrotliEncoderMaxCompressedSize(bytes.size()), '\0');
  if (out.empty()) out.resize(16);  // size too large to bound, or empty input
  std::size_t size = out.size();
  const bool ok =
      BrotliEncoderCompress(quality, BROTLI_DEFAULT_WINDOW, mode_for(path), bytes.size(),
                            reinterpret_cast<const uint8_t*>(bytes.data()), &size,
                            reinterpret_cast<uint8_t*>(out.data()));
  if (!ok) return shell::make_error(std::string(path) + ": Brotli compression failed");
  out.resize(size);
  return out;
}

shell::Status compress_contents(PageCollection& pages) {
  // The path of a content's first entry decides its encoder mode.
  std::vector<std::string_view> first_path(pages.contents.size());
  for (const auto& entry : pages.entries) {
    if (first_path[entry.content].empty()) first_path[entry.content] = entry.path;
  }
  std::atomic<std::size_t> next{0};
  std::mutex failure_mutex;
  std::optional<std::string> failure;
  auto work = [&] {
    // Each post-increment hands an index to exactly one thread, and a thread stops once the index
    // it draws is past the end.
    for (std::size_t i = next++; i < pages.contents.size(); i = next++) {
      auto compressed = brotli_compress(first_path[i], pages.contents[i].bytes);
      if (!compressed) {
        std::lock_guard lock(failure_mutex);
        if (!failure) failure = compressed.error_text();
        continue;
      }
      pages.contents[i].compressed = std::move(compressed.value());
    }
  };
  // The caller counts as one worker, and there are at most one per content plus one; a
  // hardware_concurrency of 0 is lifted to 1, and with no contents the range is 1 to 1, so only
  // the caller runs.
  const std::size_t threads =
      std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, pages.contents.size() + 1);
  std::vector<std::thread> workers;
  for (std::size_t t = 1; t < threads; ++t) workers.emplace_back(work);
  work();
  for (auto& worker : workers) worker.join();
  if (failure) return shell::make_error(*failure);
  return shell::success();
}

}  // namespace embed
