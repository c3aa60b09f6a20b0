/*
 * Strict base64 decoding and the image data-URL wrapper around it. base64_decode_standard runs
 * every complete group but the last through a plain four-symbols-to-three-bytes loop, then hands
 * the tail to decode_last_group, the only place that accepts padding and checks the left-over
 * bits. Both report a bad byte through invalid_symbol with its offset in the body, so after
 * decode_data_url removes a prefix, offsets count from the end of that prefix.
 */
#include "export/data_url.hpp"

#include <array>
#include <cstdint>

namespace image_export {
namespace {

constexpr uint8_t kInvalid = 0xFF;
constexpr char kPad = '=';

// Every byte maps to kInvalid except the 64 alphabet characters, which map to their index: 'A' to
// 0, 'a' to 26, '/' to 63. kInvalid cannot clash with a real value, since none exceeds 63.
constexpr std::array<uint8_t, 256> make_decode_table() {
  std::array<uint8_t, 256> table{};
  for (auto& entry : table) entry = kInvalid;
  constexpr std::string_view alphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (std::size_t i = 0; i < alphabet.size(); ++i) {
    table[static_cast<uint8_t>(alphabet[i])] = static_cast<uint8_t>(i);
  }
  return table;
}

constexpr std::array<uint8_t, 256> kDecode = make_decode_table();

uint8_t value_of(char c) {
  return kDecode[static_cast<uint8_t>(c)];
}

// The byte is shown as an unsigned decimal: a line feed at offset 8 gives "Invalid symbol 10,
// offset 8."
shell::Error invalid_symbol(std::size_t offset, char byte) {
  return shell::make_error("Invalid symbol " + std::to_string(static_cast<uint8_t>(byte)) +
                           ", offset " + std::to_string(offset) + ".");
}

// The last group (one to four bytes, possibly with padding). `start` is its offset in the
// body; the decoded bytes are appended to `out`.
shell::Status decode_last_group(std::string_view body, std::size_t start, std::string& out) {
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
  // One symbol carries six bits, less than a byte. Worked: "QUJDR" decodes "QUJD" in the main
  // loop, leaves "R" here with start 4 and one symbol, and fails with "Invalid input length: 5".
  // An empty body skips this check and decodes to nothing.
  if (!body.empty() && symbols < 2) {
    return shell::make_error("Invalid input length: " + std::to_string(start + symbols));
  }
  // Padding is required: "QUI" (three symbols) fails here, while "QUI=" passes.
  if ((pads + symbols) % 4 != 0) return shell::make_error("Invalid padding");

  const std::size_t byte_count = symbols * 6 / 8;
  const uint32_t bits = (uint32_t{values[0]} << 26) | (uint32_t{values[1]} << 20) |
                        (uint32_t{values[2]} << 14) | (uint32_t{values[3]} << 8);
  // The mask covers every bit below the decoded bytes, and those bits must be zero. Worked: "QR=="
  // has byte_count 1 and mask 0x00FFFFFF; the low four bits of 'R' (value 17) are 0001, so it
  // fails with "Invalid last symbol 82, offset 1.", while "QQ==" decodes to "A".
  const uint32_t unused = byte_count == 0 ? ~uint32_t{0} : ~uint32_t{0} >> (byte_count * 8);
  if ((bits & unused) != 0) {
    return shell::make_error("Invalid last symbol " +
                             std::to_string(static_cast<uint8_t>(last_symbol)) + ", offset " +
                             std::to_string(start + symbols - 1) + ".");
  }
  for (std::size_t i = 0; i < byte_count; ++i) {
    out.push_back(static_cast<char>(bits >> (24 - 8 * i)));
  }
  return shell::success();
}

}  // namespace

shell::Result<std::string> base64_decode_standard(std::string_view body) {
  const std::size_t remainder = body.size() % 4;
  // A single trailing byte outside the alphabet (typically a line feed) is reported as
  // itself rather than as a bad length.
  if (remainder == 1) {
    const char last = body.back();
    if (last != kPad && value_of(last) == kInvalid) return invalid_symbol(body.size() - 1, last);
  }
  // Every complete group except the last one, which may carry padding.
  std::size_t full = body.size() - remainder;
  // With no remainder, the last complete group is held back because it may end in padding;
  // otherwise the partial tail is the last group. Worked: size 8 gives full 4, and size 10 gives
  // full 8 with a two-symbol tail.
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

shell::Result<std::string> decode_data_url(std::string_view data_url) {
  constexpr std::string_view kPng = "data:image/png;base64,";
  constexpr std::string_view kJpeg = "data:image/jpeg;base64,";
  constexpr std::string_view kWebp = "data:image/webp;base64,";
  std::string_view body = data_url;
  // Prefixes match exact bytes only. A data URL of any other form is decoded whole and fails,
  // because ':' is outside the alphabet.
  if (data_url.starts_with(kPng)) {
    body.remove_prefix(kPng.size());
  } else if (data_url.starts_with(kJpeg) || data_url.starts_with(kWebp)) {
    // Both prefixes are 23 bytes long, so kJpeg's length serves for either.
    body.remove_prefix(kJpeg.size());
  }
  auto bytes = base64_decode_standard(body);
  if (!bytes) return shell::make_error("Invalid image data: " + bytes.error_text());
  return std::move(bytes).value();
}

}  // namespace image_export
