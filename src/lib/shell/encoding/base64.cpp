#include "shell/encoding/base64.hpp"

#include <array>
#include <cstring>
#include <string_view>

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

namespace {

constexpr uint8_t kInvalid = 0xFF;
constexpr char kPad = '=';

constexpr std::array<uint8_t, 256> make_decode_table() {
  std::array<uint8_t, 256> table{};
  for (auto& entry : table) entry = kInvalid;
  for (std::size_t i = 0; i < 64; ++i) {
    table[static_cast<uint8_t>(kAlphabet[i])] = static_cast<uint8_t>(i);
  }
  return table;
}

constexpr std::array<uint8_t, 256> kDecode = make_decode_table();

uint8_t value_of(char c) {
  return kDecode[static_cast<uint8_t>(c)];
}

Error invalid_symbol(std::size_t offset, char byte) {
  return make_error("Invalid symbol " + std::to_string(static_cast<uint8_t>(byte)) + ", offset " +
                    std::to_string(offset) + ".");
}

// The last group (one to four bytes, possibly with padding). `start` is its offset in the
// body; the decoded bytes are appended to `out`.
Status decode_last_group(std::string_view body, std::size_t start, std::string& out) {
  std::array<uint8_t, 4> values{};
  std::size_t symbols = 0;
  std::size_t pads = 0;
  std::size_t first_pad = 0;
  char last_symbol = 0;
  for (std::size_t i = start; i < body.size(); ++i) {
    const std::size_t in_group = i - start;
    const char c = body[i];
    if (c == kPad) {
      // A pad character needs at least two symbols before it in its group.
      if (in_group < 2) return invalid_symbol(i, c);
      if (pads == 0) first_pad = i;
      ++pads;
      continue;
    }
    // A symbol after padding: the first pad character is the culprit.
    if (pads > 0) return invalid_symbol(first_pad, kPad);
    const uint8_t value = value_of(c);
    if (value == kInvalid) return invalid_symbol(i, c);
    last_symbol = c;
    values[symbols++] = value;
  }
  if (!body.empty() && symbols < 2) {
    return make_error("Invalid input length: " + std::to_string(start + symbols));
  }
  if ((pads + symbols) % 4 != 0) return make_error("Invalid padding");

  const std::size_t byte_count = symbols * 6 / 8;
  const uint32_t bits = (uint32_t{values[0]} << 26) | (uint32_t{values[1]} << 20) |
                        (uint32_t{values[2]} << 14) | (uint32_t{values[3]} << 8);
  const uint32_t unused = byte_count == 0 ? ~uint32_t{0} : ~uint32_t{0} >> (byte_count * 8);
  if ((bits & unused) != 0) {
    return make_error("Invalid last symbol " + std::to_string(static_cast<uint8_t>(last_symbol)) +
                      ", offset " + std::to_string(start + symbols - 1) + ".");
  }
  for (std::size_t i = 0; i < byte_count; ++i) {
    out.push_back(static_cast<char>(bits >> (24 - 8 * i)));
  }
  return success();
}

}  // namespace

Result<std::string> base64_decode_standard(std::string_view body) {
  const std::size_t remainder = body.size() % 4;
  // A single trailing byte outside the alphabet (typically a line feed) is reported as
  // itself rather than as a bad length.
  if (remainder == 1) {
    const char last = body.back();
    if (last != kPad && value_of(last) == kInvalid) return invalid_symbol(body.size() - 1, last);
  }
  // Every complete group except the last one, which may carry padding.
  std::size_t full = body.size() - remainder;
  if (remainder == 0 && full >= 4) full -= 4;

  std::string out;
  out.reserve((body.size() + 3) / 4 * 3);
  for (std::size_t i = 0; i < full; i += 4) {
    uint32_t group = 0;
    for (std::size_t j = 0; j < 4; ++j) {
      const uint8_t value = value_of(body[i + j]);
      if (value == kInvalid) return invalid_symbol(i + j, body[i + j]);
      group = (group << 6) | value;
    }
    out.push_back(static_cast<char>(group >> 16));
    out.push_back(static_cast<char>(group >> 8));
    out.push_back(static_cast<char>(group));
  }
  if (auto status = decode_last_group(body, full, out); !status) return status.error();
  return out;
}

}  // namespace shell
