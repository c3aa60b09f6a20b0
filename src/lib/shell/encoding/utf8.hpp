#pragma once

#include <string>
#include <string_view>

namespace shell {

// Bytes to UTF-8 text: each maximal ill-formed subsequence becomes one U+FFFD.
std::string utf8_lossy_decode(std::string_view bytes);

bool is_valid_utf8(std::string_view bytes);

// Removes characters with the Unicode White_Space property from both ends of UTF-8 text.
std::string_view trim_whitespace(std::string_view text);

}  // namespace shell
