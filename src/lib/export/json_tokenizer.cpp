/*
 * A one-pass JSON reader whose steps a caller drives. The structure checks (has_next_element,
 * has_next_key, parse_object_colon, end_seq, end_map) leave value bytes to parse_integer,
 * parse_str or skip_value, and every step moves through s_ from the offset i_. Each step returns
 * an Outcome, which is empty on success and otherwise holds a Failure with a message, a line and a
 * column from at_index. Numbers collect a 64-bit decimal significand and a decimal exponent, and
 * from_parts turns them into a double using kPowersOfTen. peek_invalid_type reads the value that
 * stands where another kind was expected, only to name it in a message.
 */
#include "export/json_tokenizer.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

#include "export/json_describe.hpp"
#include "shell/encoding/hex.hpp"

namespace image_export::json_read {
namespace {

constexpr std::string_view kEofWhileParsingList = "EOF while parsing a list";
constexpr std::string_view kEofWhileParsingObject = "EOF while parsing an object";
constexpr std::string_view kEofWhileParsingString = "EOF while parsing a string";
constexpr std::string_view kExpectedColon = "expected `:`";
constexpr std::string_view kExpectedListCommaOrEnd = "expected `,` or `]`";
constexpr std::string_view kExpectedObjectCommaOrEnd = "expected `,` or `}`";
constexpr std::string_view kExpectedSomeIdent = "expected ident";
constexpr std::string_view kExpectedSomeValue = "expected value";
constexpr std::string_view kInvalidEscape = "invalid escape";
constexpr std::string_view kInvalidNumber = "invalid number";
constexpr std::string_view kNumberOutOfRange = "number out of range";
constexpr std::string_view kControlCharacter =
    "control character (\\u0000-\\u001F) found while parsing a string";
constexpr std::string_view kKeyMustBeAString = "key must be a string";
constexpr std::string_view kLoneLeadingSurrogate = "lone leading surrogate in hex escape";
constexpr std::string_view kTrailingComma = "trailing comma";
constexpr std::string_view kUnexpectedEndOfHexEscape = "unexpected end of hex escape";

// Every power of ten a double can hold, 1e0 to 1e308, indexed by exponent. from_parts uses one
// entry when the magnitude is below the count (309) and otherwise steps by 1e308.
constexpr double kPowersOfTen[] = {
    1e0,   1e1,   1e2,   1e3,   1e4,   1e5,   1e6,   1e7,   1e8,   1e9,   1e10,  1e11,  1e12,
    1e13,  1e14,  1e15,  1e16,  1e17,  1e18,  1e19,  1e20,  1e21,  1e22,  1e23,  1e24,  1e25,
    1e26,  1e27,  1e28,  1e29,  1e30,  1e31,  1e32,  1e33,  1e34,  1e35,  1e36,  1e37,  1e38,
    1e39,  1e40,  1e41,  1e42,  1e43,  1e44,  1e45,  1e46,  1e47,  1e48,  1e49,  1e50,  1e51,
    1e52,  1e53,  1e54,  1e55,  1e56,  1e57,  1e58,  1e59,  1e60,  1e61,  1e62,  1e63,  1e64,
    1e65,  1e66,  1e67,  1e68,  1e69,  1e70,  1e71,  1e72,  1e73,  1e74,  1e75,  1e76,  1e77,
    1e78,  1e79,  1e80,  1e81,  1e82,  1e83,  1e84,  1e85,  1e86,  1e87,  1e88,  1e89,  1e90,
    1e91,  1e92,  1e93,  1e94,  1e95,  1e96,  1e97,  1e98,  1e99,  1e100, 1e101, 1e102, 1e103,
    1e104, 1e105, 1e106, 1e107, 1e108, 1e109, 1e110, 1e111, 1e112, 1e113, 1e114, 1e115, 1e116,
    1e117, 1e118, 1e119, 1e120, 1e121, 1e122, 1e123, 1e124, 1e125, 1e126, 1e127, 1e128, 1e129,
    1e130, 1e131, 1e132, 1e133, 1e134, 1e135, 1e136, 1e137, 1e138, 1e139, 1e140, 1e141, 1e142,
    1e143, 1e144, 1e145, 1e146, 1e147, 1e148, 1e149, 1e150, 1e151, 1e152, 1e153, 1e154, 1e155,
    1e156, 1e157, 1e158, 1e159, 1e160, 1e161, 1e162, 1e163, 1e164, 1e165, 1e166, 1e167, 1e168,
    1e169, 1e170, 1e171, 1e172, 1e173, 1e174, 1e175, 1e176, 1e177, 1e178, 1e179, 1e180, 1e181,
    1e182, 1e183, 1e184, 1e185, 1e186, 1e187, 1e188, 1e189, 1e190, 1e191, 1e192, 1e193, 1e194,
    1e195, 1e196, 1e197, 1e198, 1e199, 1e200, 1e201, 1e202, 1e203, 1e204, 1e205, 1e206, 1e207,
    1e208, 1e209, 1e210, 1e211, 1e212, 1e213, 1e214, 1e215, 1e216, 1e217, 1e218, 1e219, 1e220,
    1e221, 1e222, 1e223, 1e224, 1e225, 1e226, 1e227, 1e228, 1e229, 1e230, 1e231, 1e232, 1e233,
    1e234, 1e235, 1e236, 1e237, 1e238, 1e239, 1e240, 1e241, 1e242, 1e243, 1e244, 1e245, 1e246,
    1e247, 1e248, 1e249, 1e250, 1e251, 1e252, 1e253, 1e254, 1e255, 1e256, 1e257, 1e258, 1e259,
    1e260, 1e261, 1e262, 1e263, 1e264, 1e265, 1e266, 1e267, 1e268, 1e269, 1e270, 1e271, 1e272,
    1e273, 1e274, 1e275, 1e276, 1e277, 1e278, 1e279, 1e280, 1e281, 1e282, 1e283, 1e284, 1e285,
    1e286, 1e287, 1e288, 1e289, 1e290, 1e291, 1e292, 1e293, 1e294, 1e295, 1e296, 1e297, 1e298,
    1e299, 1e300, 1e301, 1e302, 1e303, 1e304, 1e305, 1e306, 1e307, 1e308,
};
constexpr int kPowersOfTenCount = static_cast<int>(std::size(kPowersOfTen));

// Would `value * 10 + digit` pass `limit`?
template <typename T>
bool overflows(T value, T digit, T limit) {
  // value and digit must be non-negative. Worked for uint64_t: limit / 10 is 1844674407370955161
  // and limit % 10 is 5, so that value followed by the digit 6 overflows, and followed by 5 does
  // not.
  return value >= limit / 10 && (value > limit / 10 || digit > limit % 10);
}

// Encodes one code point as UTF-8 with no range check. parse_unicode_escape passes only values
// outside the surrogate range and at most 0x10FFFF. Worked: 0x20AC gives E2 82 AC.
void append_utf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// The character a one-letter escape stands for (n: a line feed), or none.
std::optional<char> one_letter_escape(uint8_t letter) {
  // parse_escape and skip_str both use this switch, so decoding and skipping accept the same
  // escapes; an escaped '/' stands for itself.
  switch (letter) {
    case '"':
    case '\\':
    case '/':
      return static_cast<char>(letter);
    case 'b':
      return '\b';
    case 'f':
      return '\f';
    case 'n':
      return '\n';
    case 'r':
      return '\r';
    case 't':
      return '\t';
    default:
      return std::nullopt;
  }
}

// Reads the list in one pass over the text. `i_` is the number of bytes consumed.
// Places: "position" is the last consumed byte; "peek position" the byte about to be read.

}  // namespace

// Worked: a kFloat of 1e20 is named as floating point with 100000000000000000000.0 in backticks.
std::string Number::describe() const {
  switch (kind) {
    case Kind::kUnsigned:
      return "integer `" + std::to_string(unsigned_value) + "`";
    case Kind::kNegative:
      return "integer `" + std::to_string(negative_value) + "`";
    case Kind::kFloat:
      return "floating point `" + describe_float(float_value) + "`";
  }
  return {};
}

// Skips only space, line feed, tab and carriage return. It returns the next byte without consuming
// it, or nothing at the end of the text.
std::optional<uint8_t> Tokenizer::parse_whitespace() {
  while (i_ < s_.size()) {
    const char c = s_[i_];
    if (c != ' ' && c != '\n' && c != '\t' && c != '\r') break;
    ++i_;
  }
  return peek();
}

Failure Tokenizer::at_index(std::string_view message, std::size_t index) const {
  const std::size_t newline = index == 0 ? std::string_view::npos : s_.rfind('\n', index - 1);
  const std::size_t line_start = newline == std::string_view::npos ? 0 : newline + 1;
  std::size_t line = 1;
  for (std::size_t k = 0; k < line_start; ++k) {
    if (s_[k] == '\n') ++line;
  }
  return Failure{std::string(message), line, index - line_start};
}

// A failure whose line is 0 is re-made with error() at the current position. A failure that
// already has a place, or no failure at all, passes through.
Outcome Tokenizer::placed(Outcome failure) const {
  if (failure && failure->line == 0) return error(failure->message);
  return failure;
}

// The closing ']' is only peeked and is left for end_seq. The first call accepts any byte as the
// start of an element, so "[,1]" fails later, when the caller reads a value at the ','. After a
// consumed ',', "[1,]" fails with trailing comma at the ']'.
Outcome Tokenizer::has_next_element(bool& first, bool& more) {
  const auto next = parse_whitespace();
  if (!next) return peek_error(kEofWhileParsingList);
  if (*next == ']') {
    more = false;
  } else if (first) {
    first = false;
    more = true;
  } else if (*next == ',') {
    eat();
    const auto after = parse_whitespace();
    if (!after) return peek_error(kEofWhileParsingValue);
    if (*after == ']') return peek_error(kTrailingComma);
    more = true;
  } else {
    return peek_error(kExpectedListCommaOrEnd);
  }
  return std::nullopt;
}

// Works like has_next_element, but every key must start with '"'. The first key is checked without
// consuming anything, and a ',' followed by '}' reports a trailing comma.
Outcome Tokenizer::has_next_key(bool& first, bool& more) {
  const auto next = parse_whitespace();
  if (!next) return peek_error(kEofWhileParsingObject);
  if (*next == '}') {
    more = false;
  } else if (first) {
    first = false;
    if (*next != '"') return peek_error(kKeyMustBeAString);
    more = true;
  } else if (*next == ',') {
    eat();
    const auto after = parse_whitespace();
    if (!after) return peek_error(kEofWhileParsingValue);
    if (*after == '}') return peek_error(kTrailingComma);
    if (*after != '"') return peek_error(kKeyMustBeAString);
    more = true;
  } else {
    return peek_error(kExpectedObjectCommaOrEnd);
  }
  return std::nullopt;
}

Outcome Tokenizer::parse_object_colon() {
  const auto next = parse_whitespace();
  if (!next) return peek_error(kEofWhileParsingObject);
  if (*next != ':') return peek_error(kExpectedColon);
  eat();
  return std::nullopt;
}

// Closes a list after the caller has read what it wants. A ',' is consumed so that "[1,]"
// (trailing comma) can be told apart from a list with more elements than the caller reads: "[1,2]"
// read as one element reports trailing characters at the '2'.
Outcome Tokenizer::end_seq() {
  const auto next = parse_whitespace();
  if (!next) return peek_error(kEofWhileParsingList);
  if (*next == ']') {
    eat();
    return std::nullopt;
  }
  if (*next == ',') {
    eat();
    const auto after = parse_whitespace();
    if (after && *after == ']') return peek_error(kTrailingComma);
  }
  return peek_error(kTrailingCharacters);
}

Outcome Tokenizer::end_map() {
  const auto next = parse_whitespace();
  if (!next) return peek_error(kEofWhileParsingObject);
  if (*next == '}') {
    eat();
    return std::nullopt;
  }
  // Unlike end_seq, a ',' here is reported as a trailing comma without looking at what follows.
  if (*next == ',') return peek_error(kTrailingComma);
  return peek_error(kTrailingCharacters);
}

// Literals, numbers and strings are read in full so they can be named, and a malformed one returns
// its own reading failure instead. For '[' and '{' only the bracket is looked at, and nothing is
// consumed. A null found where a number was wanted gives "invalid type: null, expected " followed
// by the caller's text.
Failure Tokenizer::peek_invalid_type(std::string_view expected) {
  std::string found;
  switch (peek_or_null()) {
    case 'n':
      eat();
      if (auto failure = parse_ident("ull")) return *failure;
      found = "null";
      break;
    case 't':
      eat();
      if (auto failure = parse_ident("rue")) return *failure;
      found = "boolean `true`";
      break;
    case 'f':
      eat();
      if (auto failure = parse_ident("alse")) return *failure;
      found = "boolean `false`";
      break;
    case '-': {
      eat();
      Number number;
      if (auto failure = parse_integer(false, number)) return *failure;
      found = number.describe();
      break;
    }
    case '0':
    case '1':
    case '2':
    case '3':
    case '4':
    case '5':
    case '6':
    case '7':
    case '8':
    case '9': {
      Number number;
      if (auto failure = parse_integer(true, number)) return *failure;
      found = number.describe();
      break;
    }
    case '"': {
      eat();
      std::string text;
      if (auto failure = parse_str(text)) return *failure;
      found = "string " + quote_for_message(text);
      break;
    }
    case '[':
      found = "sequence";
      break;
    case '{':
      found = "map";
      break;
    default:
      return peek_error(kExpectedSomeValue);
  }
  return unplaced("invalid type: " + found + ", expected " + std::string(expected));
}

// The caller has already consumed the first letter. Worked: "nul" at the end fails with EOF while
// parsing value, and "nulx" fails with expected ident.
Outcome Tokenizer::parse_ident(std::string_view rest) {
  for (char expected : rest) {
    const auto c = next_char();
    if (!c) return error(kEofWhileParsingValue);
    if (*c != static_cast<uint8_t>(expected)) return error(kExpectedSomeIdent);
  }
  return std::nullopt;
}

Outcome Tokenizer::parse_integer(bool positive, Number& number) {
  const auto first = next_char();
  if (!first) return error(kEofWhileParsingValue);
  if (*first == '0') {
    // A leading zero may not be followed by a digit: "01" fails as an invalid number at the '1'.
    if (is_digit(peek_or_null())) return peek_error(kInvalidNumber);
    return parse_number(positive, 0, number);
  }
  if (!is_digit(*first)) return error(kInvalidNumber);
  uint64_t significand = *first - '0';
  for (;;) {
    const uint8_t c = peek_or_null();
    if (!is_digit(c)) return parse_number(positive, significand, number);
    const uint64_t digit = c - '0';
    // The digit that would overflow is not consumed; parse_long_integer takes it as the first
    // dropped digit.
    if (overflows<uint64_t>(significand, digit, std::numeric_limits<uint64_t>::max())) {
      return parse_long_integer(positive, significand, number);
    }
    eat();
    significand = significand * 10 + digit;
  }
}

Outcome Tokenizer::parse_number(bool positive, uint64_t significand, Number& number) {
  const uint8_t c = peek_or_null();
  if (c == '.')
    return as_float(parse_decimal(positive, significand, 0, number.float_value), number);
  if (c == 'e' || c == 'E') {
    return as_float(parse_exponent(positive, significand, 0, number.float_value), number);
  }
  if (positive) {
    number.kind = Number::Kind::kUnsigned;
    number.unsigned_value = significand;
    return std::nullopt;
  }
  // The negation wraps modulo 2^64, so the sign bit tells the cases apart. Worked: "-5" gives
  // 2^64-5, read as -5; "-9223372036854775808" gives 2^63, read as the smallest int64_t;
  // "-9223372036854775809" gives 2^63-1, which is not negative, so it becomes a float.
  const auto negated = static_cast<int64_t>(0 - significand);
  if (negated >= 0) {  // -0, or below the smallest integer: read as a float
    number.kind = Number::Kind::kFloat;
    number.float_value = -static_cast<double>(significand);
  } else {
    number.kind = Number::Kind::kNegative;
    number.negative_value = negated;
  }
  return std::nullopt;
}

// The callee has already written float_value; only the kind is set here, and only on success.
Outcome Tokenizer::as_float(Outcome failure, Number& number) {
  if (!failure) number.kind = Number::Kind::kFloat;
  return failure;
}

// Digits beyond what the significand can hold are dropped, each adding one to the decimal
// exponent, with no rounding. Worked: 184467440737095516160 keeps 1844674407370955161 (the next
// digit, 6, would overflow) with exponent 2.
Outcome Tokenizer::parse_long_integer(bool positive, uint64_t significand, Number& number) {
  int exponent = 0;
  for (;;) {
    const uint8_t c = peek_or_null();
    if (is_digit(c)) {
      eat();
      ++exponent;
    } else if (c == '.') {
      return as_float(parse_decimal(positive, significand, exponent, number.float_value), number);
    } else if (c == 'e' || c == 'E') {
      return as_float(parse_exponent(positive, significand, exponent, number.float_value), number);
    } else {
      return as_float(from_parts(positive, significand, exponent, number.float_value), number);
    }
  }
}

// Each fraction digit moves the exponent down by one. Worked: "1.25" gives significand 125 and
// exponent -2, which from_parts divides by 100 to get 1.25.
Outcome Tokenizer::parse_decimal(bool positive, uint64_t significand, int exponent_before,
                                 double& value) {
  eat();  // '.'
  int exponent_after = 0;
  while (is_digit(peek_or_null())) {
    const uint64_t digit = peek_or_null() - '0';
    if (overflows<uint64_t>(significand, digit, std::numeric_limits<uint64_t>::max())) {
      // Further digits cannot change the value: skip them.
      while (is_digit(peek_or_null())) eat();
      const uint8_t c = peek_or_null();
      if (c == 'e' || c == 'E') {
        return parse_exponent(positive, significand, exponent_before + exponent_after, value);
      }
      return from_parts(positive, significand, exponent_before + exponent_after, value);
    }
    eat();
    significand = significand * 10 + digit;
    --exponent_after;
  }
  // At least one digit must follow the point: "1.x" fails as an invalid number, and "1." at the
  // end of the text fails as EOF while parsing value.
  if (exponent_after == 0) {
    if (peek()) return peek_error(kInvalidNumber);
    return peek_error(kEofWhileParsingValue);
  }
  const int exponent = exponent_before + exponent_after;
  const uint8_t c = peek_or_null();
  if (c == 'e' || c == 'E') return parse_exponent(positive, significand, exponent, value);
  return from_parts(positive, significand, exponent, value);
}

Outcome Tokenizer::parse_exponent(bool positive, uint64_t significand, int starting_exponent,
                                  double& value) {
  eat();  // 'e'
  bool positive_exponent = true;
  if (peek_or_null() == '+') {
    eat();
  } else if (peek_or_null() == '-') {
    eat();
    positive_exponent = false;
  }
  const auto first = next_char();
  if (!first) return error(kEofWhileParsingValue);
  if (!is_digit(*first)) return error(kInvalidNumber);
  int exponent = *first - '0';
  while (is_digit(peek_or_null())) {
    const int digit = peek_or_null() - '0';
    eat();
    if (overflows<int>(exponent, digit, std::numeric_limits<int>::max())) {
      // The number is out of range, or zero.
      if (significand != 0 && positive_exponent) return error(kNumberOutOfRange);
      while (is_digit(peek_or_null())) eat();
      // Worked: "1e-99999999999" and "0e99999999999" both end here as 0.0, while "1e99999999999"
      // fails as out of range.
      value = positive ? 0.0 : -0.0;
      return std::nullopt;
    }
    exponent = exponent * 10 + digit;
  }
  // The sum is taken in long long so that starting_exponent plus or minus an exponent up to
  // INT_MAX cannot overflow, then clamped for from_parts. Worked: "1.5e3" arrives with significand
  // 15 and starting_exponent -1 and leaves with exponent 2, giving 1500.
  const long long combined = positive_exponent
                                 ? static_cast<long long>(starting_exponent) + exponent
                                 : static_cast<long long>(starting_exponent) - exponent;
  const int final_exponent = static_cast<int>(std::clamp<long long>(
      combined, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
  return from_parts(positive, significand, final_exponent, value);
}

Outcome Tokenizer::from_parts(bool positive, uint64_t significand, int exponent, double& value) {
  double f = static_cast<double>(significand);
  for (;;) {
    // Worked: 1e-400 has magnitude 400. The first pass divides by 1e308 and moves the exponent to
    // -92, and the next divides by 1e92, which underflows to 0.0. A zero significand stops at any
    // exponent, because the zero check comes before the out-of-range check for positive exponents
    // of 309 or more.
    const long long magnitude = exponent < 0 ? -static_cast<long long>(exponent) : exponent;
    if (magnitude < kPowersOfTenCount) {
      const double power = kPowersOfTen[magnitude];
      if (exponent >= 0) {
        f *= power;
        // A product past the largest double, such as 2e308, fails as out of range instead of
        // becoming infinity.
        if (std::isinf(f)) return error(kNumberOutOfRange);
      } else {
        f /= power;
      }
      break;
    }
    if (f == 0.0) break;
    if (exponent >= 0) return error(kNumberOutOfRange);
    f /= 1e308;
    exponent += 308;
  }
  value = positive ? f : -f;
  return std::nullopt;
}

Outcome Tokenizer::parse_str(std::string& out) {
  // The caller has already consumed the opening quote. Each run of plain bytes between escapes is
  // appended in one piece, and bytes from 0x80 up are copied without any UTF-8 check. On success
  // i_ stands past the closing quote.
  std::size_t start = i_;
  for (;;) {
    while (i_ < s_.size()) {
      const auto c = static_cast<uint8_t>(s_[i_]);
      if (c == '"' || c == '\\' || c < 0x20) break;
      ++i_;
    }
    if (i_ == s_.size()) return error(kEofWhileParsingString);
    const char c = s_[i_];
    if (c == '"') {
      out.append(s_.substr(start, i_ - start));
      ++i_;
      return std::nullopt;
    }
    if (c == '\\') {
      out.append(s_.substr(start, i_ - start));
      ++i_;
      if (auto failure = parse_escape(out)) return failure;
      start = i_;
      continue;
    }
    // The control byte is consumed first so that the failure's position, the last consumed byte,
    // is that byte.
    ++i_;
    return error(kControlCharacter);
  }
}

Outcome Tokenizer::parse_escape(std::string& out) {
  const auto c = next_char();
  if (!c) return error(kEofWhileParsingString);
  if (auto plain = one_letter_escape(*c)) {
    out.push_back(*plain);
    return std::nullopt;
  }
  if (*c == 'u') return parse_unicode_escape(out);
  return error(kInvalidEscape);
}

Outcome Tokenizer::decode_hex_escape(uint32_t& value) {
  if (s_.size() - i_ < 4) {
    i_ = s_.size();
    return error(kEofWhileParsingString);
  }
  value = 0;
  bool valid = true;
  // All four bytes are consumed even when one is not a hex digit, so an invalid escape is reported
  // after all four. Worked: "00e9" gives 0x00E9.
  for (int k = 0; k < 4; ++k) {
    const int digit = shell::hex_digit_value(s_[i_ + k]);
    if (digit < 0) valid = false;
    value = (value << 4) | static_cast<uint32_t>(digit < 0 ? 0 : digit);
  }
  i_ += 4;
  if (!valid) return error(kInvalidEscape);
  return std::nullopt;
}

Outcome Tokenizer::parse_unicode_escape(std::string& out) {
  uint32_t lead = 0;
  if (auto failure = decode_hex_escape(lead)) return failure;
  // A value in the trailing range with no leading one before it is rejected with this message as
  // it stands.
  if (lead >= 0xDC00 && lead <= 0xDFFF) return error(kLoneLeadingSurrogate);
  if (lead < 0xD800 || lead > 0xDBFF) {
    append_utf8(out, lead);
    return std::nullopt;
  }
  // A leading surrogate must be followed by "\u" and a trailing one.
  for (uint8_t expected : {uint8_t{'\\'}, uint8_t{'u'}}) {
    const auto c = peek();
    if (!c) return error(kEofWhileParsingString);
    // Each byte is consumed before it is compared, so a failure points at the byte that did not
    // match.
    eat();
    if (*c != expected) return error(kUnexpectedEndOfHexEscape);
  }
  uint32_t trail = 0;
  if (auto failure = decode_hex_escape(trail)) return failure;
  if (trail < 0xDC00 || trail > 0xDFFF) return error(kLoneLeadingSurrogate);
  // Worked: D83D then DE00 give ((0x3D << 10) | 0x200) + 0x10000 = 0x1F600, which is written as
  // four UTF-8 bytes.
  append_utf8(out, (((lead - 0xD800) << 10) | (trail - 0xDC00)) + 0x10000);
  return std::nullopt;
}

// Checks the syntax of one value and consumes it without building anything. enter() is tried
// before the bracket is consumed, and leave() runs whether or not the inner skip failed, so every
// successful enter() is matched by one leave().
Outcome Tokenizer::skip_value() {
  const auto next = parse_whitespace();
  if (!next) return peek_error(kEofWhileParsingValue);
  switch (*next) {
    case 'n':
      eat();
      return parse_ident("ull");
    case 't':
      eat();
      return parse_ident("rue");
    case 'f':
      eat();
      return parse_ident("alse");
    case '-':
      eat();
      return skip_integer();
    case '"':
      eat();
      return skip_str();
    case '[': {
      if (!enter()) return peek_error(kRecursionLimitExceeded);
      eat();
      Outcome failure = skip_array_rest();
      leave();
      return failure;
    }
    case '{': {
      if (!enter()) return peek_error(kRecursionLimitExceeded);
      eat();
      Outcome failure = skip_object_rest();
      leave();
      return failure;
    }
    default:
      // The first digit is left unread for skip_integer; in the '-' case it was the sign that was
      // consumed.
      if (is_digit(*next)) return skip_integer();
      return peek_error(kExpectedSomeValue);
  }
}

// skip_value has already consumed the '['. Unlike has_next_element, this does not single out a ','
// before ']': "[1,]" fails in skip_value with expected value.
Outcome Tokenizer::skip_array_rest() {
  auto next = parse_whitespace();
  if (!next) return peek_error(kEofWhileParsingList);
  if (*next == ']') {
    eat();
    return std::nullopt;
  }
  for (;;) {
    if (auto failure = skip_value()) return failure;
    next = parse_whitespace();
    if (!next) return peek_error(kEofWhileParsingList);
    if (*next == ']') {
      eat();
      return std::nullopt;
    }
    if (*next != ',') return peek_error(kExpectedListCommaOrEnd);
    eat();
  }
}

// The same walk for objects. A ',' before '}' fails with key must be a string, since the next key
// must start with a quote.
Outcome Tokenizer::skip_object_rest() {
  auto next = parse_whitespace();
  if (!next) return peek_error(kEofWhileParsingObject);
  if (*next == '}') {
    eat();
    return std::nullopt;
  }
  for (;;) {
    next = parse_whitespace();
    if (!next) return peek_error(kEofWhileParsingObject);
    if (*next != '"') return peek_error(kKeyMustBeAString);
    eat();
    if (auto failure = skip_str()) return failure;
    if (auto failure = parse_object_colon()) return failure;
    if (auto failure = skip_value()) return failure;
    next = parse_whitespace();
    if (!next) return peek_error(kEofWhileParsingObject);
    if (*next == '}') {
      eat();
      return std::nullopt;
    }
    if (*next != ',') return peek_error(kExpectedObjectCommaOrEnd);
    eat();
  }
}

// Checks the number grammar only (leading zero, digits after the point, digits after the exponent
// sign) with no range check. So "1e999" is skipped here, although parse_exponent would report it
// as out of range.
Outcome Tokenizer::skip_integer() {
  const uint8_t first = next_char_or_null();
  if (first == '0') {
    if (is_digit(peek_or_null())) return peek_error(kInvalidNumber);
  } else if (first >= '1' && first <= '9') {
    while (is_digit(peek_or_null())) eat();
  } else {
    return error(kInvalidNumber);
  }
  const uint8_t c = peek_or_null();
  if (c == '.') {
    eat();
    bool digits = false;
    while (is_digit(peek_or_null())) {
      eat();
      digits = true;
    }
    if (!digits) return peek_error(kInvalidNumber);
  }
  const uint8_t e = peek_or_null();
  if (e == 'e' || e == 'E') {
    eat();
    if (peek_or_null() == '+' || peek_or_null() == '-') eat();
    // The first exponent digit is consumed before it is checked: "1e" at the end, or "1e+x", fails
    // as an invalid number.
    if (!is_digit(next_char_or_null())) return error(kInvalidNumber);
    while (is_digit(peek_or_null())) eat();
  }
  return std::nullopt;
}

Outcome Tokenizer::skip_str() {
  // The same scan as parse_str, but nothing is copied.
  for (;;) {
    while (i_ < s_.size()) {
      const auto c = static_cast<uint8_t>(s_[i_]);
      if (c == '"' || c == '\\' || c < 0x20) break;
      ++i_;
    }
    if (i_ == s_.size()) return error(kEofWhileParsingString);
    const char c = s_[i_];
    if (c == '"') {
      ++i_;
      return std::nullopt;
    }
    if (c != '\\') return error(kControlCharacter);
    ++i_;
    const auto escaped = next_char();
    if (!escaped) return error(kEofWhileParsingString);
    if (one_letter_escape(*escaped)) continue;
    if (*escaped != 'u') return error(kInvalidEscape);
    // Skipped text is not decoded: the four digits are checked, surrogates are not.
    uint32_t ignored = 0;
    if (auto failure = decode_hex_escape(ignored)) return failure;
  }
}

}  // namespace image_export::json_read
