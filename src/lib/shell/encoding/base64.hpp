#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "shell/result.hpp"

namespace shell {

// Length of the standard base64 text of `byte_count` bytes ("=" padded to a multiple of 4).
constexpr std::size_t base64_encoded_size(std::size_t byte_count) {
  return (byte_count + 2) / 3 * 4;
}

// Writes the standard base64 text of `bytes` (alphabet A-Z a-z 0-9 + /, "=" padding, no
// line breaks) to `out`, which must hold base64_encoded_size(bytes.size()) characters.
void base64_encode_into(std::span<const uint8_t> bytes, char* out);

// Appends the encoding to `text` (lets a caller put a prefix in front without a copy).
void base64_append_standard(std::string& text, std::span<const uint8_t> bytes);

std::string base64_encode_standard(std::span<const uint8_t> bytes);

// Strict standard base64 (alphabet A-Z a-z 0-9 + /, "=" padding required where due,
// left-over bits zero, nothing else anywhere). The error text is the decoder's message
// alone, for example "Invalid padding".
Result<std::string> base64_decode_standard(std::string_view body);

}  // namespace shell
