#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "page_collect.hpp"
#include "shell/result.hpp"

namespace embed {

// Above this size the best Brotli quality costs more build time than it saves bytes.
inline constexpr std::size_t kLargeContent = 256 * 1024;
inline constexpr int kSmallQuality = 11;
inline constexpr int kLargeQuality = 9;

// A Brotli stream of `bytes`; `path` picks the encoder's mode (text, font, generic).
shell::Result<std::string> brotli_compress(std::string_view path, std::string_view bytes);

// Compresses every content of the collection, on several threads.
shell::Status compress_contents(PageCollection& pages);

}  // namespace embed
