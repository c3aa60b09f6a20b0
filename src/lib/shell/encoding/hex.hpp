#pragma once

#include <cstdint>
#include <string>

namespace shell {

// The value of one hex digit (0-9, a-f, A-F); -1 for any other character.
constexpr int hex_digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The lower-case hex digit of the low four bits of `value`.
constexpr char hex_digit(uint32_t value) {
  return "0123456789abcdef"[value & 0xF];
}

// `value` in lower-case hex without leading zeros ("0" for zero).
inline std::string hex_text(uint32_t value) {
  std::string text;
  do {
    text.insert(text.begin(), hex_digit(value));
    value >>= 4;
  } while (value != 0);
  return text;
}

}  // namespace shell
