#include "export/json_describe.hpp"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <system_error>

#include "shell/encoding/hex.hpp"

namespace image_export {
namespace {

struct Range {
  char32_t first;
  char32_t last;
};

// Characters shown as an escape rather than as themselves: space separators other than
// the space, line and paragraph separators, format characters, private use, and the
// combining marks that would otherwise attach to the quote or the previous character.
constexpr Range kEscaped[] = {
    {0x00A0, 0x00A0}, {0x00AD, 0x00AD},   {0x0300, 0x036F},    {0x0483, 0x0489}, {0x0591, 0x05BD},
    {0x0600, 0x0605}, {0x061C, 0x061C},   {0x064B, 0x065F},    {0x06DD, 0x06DD}, {0x070F, 0x070F},
    {0x0E31, 0x0E31}, {0x0E34, 0x0E3A},   {0x0E47, 0x0E4E},    {0x1680, 0x1680}, {0x180E, 0x180E},
    {0x1AB0, 0x1AFF}, {0x1DC0, 0x1DFF},   {0x2000, 0x200F},    {0x2028, 0x202F}, {0x205F, 0x2064},
    {0x2066, 0x206F}, {0x20D0, 0x20F0},   {0x3000, 0x3000},    {0x302A, 0x302F}, {0x3099, 0x309A},
    {0xD800, 0xF8FF}, {0xFE00, 0xFE0F},   {0xFE20, 0xFE2F},    {0xFEFF, 0xFEFF}, {0xFFF0, 0xFFFB},
    {0xFFFE, 0xFFFF}, {0xE0000, 0xE0FFF}, {0xF0000, 0x10FFFF},
};

bool escaped_as_code(char32_t c) {
  // C0 controls, DEL and the C1 controls 0x80-0x9F are escaped before the table is searched.
  if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return true;
  for (const Range& range : kEscaped) {
    if (c >= range.first && c <= range.last) return true;
  }
  return false;
}

// Decodes one UTF-8 sequence at `i` (the text is UTF-8); a stray byte reads as itself.
char32_t next_code_point(std::string_view s, std::size_t& i) {
  const auto byte = [&](std::size_t k) { return static_cast<uint8_t>(s[k]); };
  const uint8_t lead = byte(i);
  // The lead byte fixes the length; a continuation byte (0x80-0xBF) in lead position reads as one
  // byte.
  std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  if (i + length > s.size()) length = 1;
  // The mask keeps the lead's payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for four.
  // Continuation bytes are not checked for their 10xxxxxx form; only their low six bits are used.
  // Worked: C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
  char32_t c = length == 1 ? lead : lead & (0xFF >> (length + 1));
  for (std::size_t k = 1; k < length; ++k) c = (c << 6) | (byte(i + k) & 0x3F);
  i += length;
  return c;
}

}  // namespace

std::string describe_float(double value) {
  // Shortest round-trip digits in scientific form: d[.ddd]e±XX.
  char buffer[64];
  auto [end, ec] =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  if (ec != std::errc()) return "0.0";
  std::string_view sci(buffer, static_cast<std::size_t>(end - buffer));
  std::string text;
  if (!sci.empty() && sci.front() == '-') {
    text.push_back('-');
    sci.remove_prefix(1);
  }
  const std::size_t e = sci.find('e');
  std::string digits;
  for (char c : sci.substr(0, e)) {
    if (c != '.') digits.push_back(c);
  }
  const int exponent = std::atoi(std::string(sci.substr(e + 1)).c_str());
  // Zero is the only value whose digits are "0". Its sign has already been copied, so -0.0 gives
  // "-0.0".
  if (digits == "0") return text + "0.0";

  // value = 0.digits x 10^point
  const long point = exponent + 1L;
  const auto count = static_cast<long>(digits.size());
  if (point <= 0) {
    text += "0.";
    text.append(static_cast<std::size_t>(-point), '0');
    text += digits;
  } else if (point < count) {
    text += digits.substr(0, static_cast<std::size_t>(point));
    text += '.';
    text += digits.substr(static_cast<std::size_t>(point));
  } else {
    text += digits;
    text.append(static_cast<std::size_t>(point - count), '0');
    text += ".0";
  }
  return text;
}

std::string quote_for_message(std::string_view text) {
  std::string out = "\"";
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t start = i;
    // next_code_point moves i past the sequence. start keeps the sequence's beginning, so an
    // unescaped character is copied as its original bytes.
    const char32_t c = next_code_point(text, i);
    switch (c) {
      case U'\0':
        out += "\\0";
        continue;
      case U'\t':
        out += "\\t";
        continue;
      case U'\r':
        out += "\\r";
        continue;
      case U'\n':
        out += "\\n";
        continue;
      case U'\\':
        out += "\\\\";
        continue;
      case U'"':
        out += "\\\"";
        continue;
      default:
        break;
    }
    if (escaped_as_code(c)) {
      out += "\\u{" + shell::hex_text(c) + "}";
    } else {
      // A stray byte is copied as itself unless its value falls in an escaped range: a lone 0x85
      // reads as U+0085 and is escaped.
      out.append(text.substr(start, i - start));
    }
  }
  out += '"';
  return out;
}

}  // namespace image_export
