#include "shell/encoding/base64.hpp"

#include <array>
#include <cstring>

namespace shell {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Two output characters for every 12-bit value: one table look-up per 12 input bits.
struct PairTable {
  std::array<char, 2 * 4096> chars{};
  constexpr PairTable() {
    for (std::size_t i = 0; i < 4096; ++i) {
      chars[2 * i] = kAlphabet[i >> 6];
      chars[2 * i + 1] = kAlphabet[i & 63];
    }
  }
};
constexpr PairTable kPairs;

inline void put_pair(char* out, uint32_t twelve_bits) {
  std::memcpy(out, &kPairs.chars[2 * twelve_bits], 2);
}

inline uint64_t load_big_endian_64(const uint8_t* in) {
  uint64_t value;
  std::memcpy(&value, in, 8);
  return __builtin_bswap64(value);
}

}  // namespace

void base64_encode_into(std::span<const uint8_t> bytes, char* out) {
  const uint8_t* in = bytes.data();
  std::size_t left = bytes.size();
  // 12 bytes -> 16 characters per round, from two 8-byte loads (6 bytes used of each);
  // needs 2 bytes of slack past the 12 consumed, hence the bound of 14.
  while (left >= 14) {
    uint64_t a = load_big_endian_64(in);
    uint64_t b = load_big_endian_64(in + 6);
    put_pair(out + 0, static_cast<uint32_t>(a >> 52));
    put_pair(out + 2, static_cast<uint32_t>(a >> 40) & 0xFFF);
    put_pair(out + 4, static_cast<uint32_t>(a >> 28) & 0xFFF);
    put_pair(out + 6, static_cast<uint32_t>(a >> 16) & 0xFFF);
    put_pair(out + 8, static_cast<uint32_t>(b >> 52));
    put_pair(out + 10, static_cast<uint32_t>(b >> 40) & 0xFFF);
    put_pair(out + 12, static_cast<uint32_t>(b >> 28) & 0xFFF);
    put_pair(out + 14, static_cast<uint32_t>(b >> 16) & 0xFFF);
    in += 12;
    out += 16;
    left -= 12;
  }
  while (left >= 3) {
    uint32_t v = (uint32_t{in[0]} << 16) | (uint32_t{in[1]} << 8) | in[2];
    put_pair(out, v >> 12);
    put_pair(out + 2, v & 0xFFF);
    in += 3;
    out += 4;
    left -= 3;
  }
  if (left == 1) {
    out[0] = kAlphabet[in[0] >> 2];
    out[1] = kAlphabet[(in[0] & 0x03) << 4];
    out[2] = '=';
    out[3] = '=';
  } else if (left == 2) {
    out[0] = kAlphabet[in[0] >> 2];
    out[1] = kAlphabet[((in[0] & 0x03) << 4) | (in[1] >> 4)];
    out[2] = kAlphabet[(in[1] & 0x0F) << 2];
    out[3] = '=';
  }
}

void base64_append_standard(std::string& text, std::span<const uint8_t> bytes) {
  const std::size_t start = text.size();
  text.resize(start + base64_encoded_size(bytes.size()));
  base64_encode_into(bytes, text.data() + start);
}

std::string base64_encode_standard(std::span<const uint8_t> bytes) {
  std::string text;
  base64_append_standard(text, bytes);
  return text;
}

}  // namespace shell
