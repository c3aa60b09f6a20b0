#pragma once

// A positioned reader of strict JSON (RFC 8259), token by token: the Word list's reader
// maps its records on top of it. Errors carry the place where the reading stopped, as
// "line L column C" (the line counted from 1, the column from 0 for the first byte of a
// line), and name what was met, in the wording of the messages the list reader reports.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace image_export::json_read {

constexpr std::string_view kEofWhileParsingValue = "EOF while parsing a value";
constexpr std::string_view kTrailingCharacters = "trailing characters";
constexpr std::string_view kRecursionLimitExceeded = "recursion limit exceeded";

inline bool is_digit(uint8_t c) {
  return c >= '0' && c <= '9';
}

// A reading error. Syntax errors know their place at once; errors about a value's meaning
// (wrong type, missing field) get the place where the reader stands once the enclosing
// value has been closed.
struct Failure {
  std::string message;
  std::size_t line = 0;  // 0: no place yet
  std::size_t column = 0;
};
using Outcome = std::optional<Failure>;  // empty: success

inline Failure unplaced(std::string message) {
  return Failure{std::move(message)};
}

// A number as read, before it is checked against what the field takes.
struct Number {
  enum class Kind { kUnsigned, kNegative, kFloat } kind = Kind::kUnsigned;
  uint64_t unsigned_value = 0;
  int64_t negative_value = 0;
  double float_value = 0;

  std::string describe() const;
};

// Reads one text. `i_` is the number of bytes consumed. Places: "position" is the last
// consumed byte; "peek position" the byte about to be read.
class Tokenizer {
 public:
  explicit Tokenizer(std::string_view text) : s_(text) {}

  // --- input ---
  // Skips white space; the byte that follows, or none at the end.
  std::optional<uint8_t> parse_whitespace();
  std::optional<uint8_t> peek() const {
    if (i_ < s_.size()) return static_cast<uint8_t>(s_[i_]);
    return std::nullopt;
  }
  void eat() { ++i_; }

  // --- places ---
  Failure error(std::string_view message) const { return at_index(message, i_); }
  Failure peek_error(std::string_view message) const {
    return at_index(message, std::min(s_.size(), i_ + 1));
  }
  // Gives an unplaced failure the place where the reader stands now.
  Outcome placed(Outcome failure) const;

  // Depth bookkeeping for one nested array or object; the reader stands on its bracket.
  bool enter() { return --remaining_depth_ != 0; }
  void leave() { ++remaining_depth_; }

  // --- separators ---
  // Inside an array or object: whether another element (key) follows, checking the comma
  // before it and refusing a trailing one. The reader stands on the key's quote.
  Outcome has_next_element(bool& first, bool& more);
  Outcome has_next_key(bool& first, bool& more);
  Outcome parse_object_colon();
  // The closing bracket of an array or object.
  Outcome end_seq();
  Outcome end_map();

  // --- values ---
  // Reads the value that stands where `expected` should and says what it was.
  Failure peek_invalid_type(std::string_view expected);
  // A string's content, the opening quote already consumed.
  Outcome parse_str(std::string& out);
  // A number, the sign (if any) already consumed.
  Outcome parse_integer(bool positive, Number& number);
  // Any value, checked but not kept (the values of keys nobody reads).
  Outcome skip_value();

 private:
  uint8_t peek_or_null() const { return i_ < s_.size() ? static_cast<uint8_t>(s_[i_]) : 0; }

  std::optional<uint8_t> next_char() {
    if (i_ < s_.size()) return static_cast<uint8_t>(s_[i_++]);
    return std::nullopt;
  }

  uint8_t next_char_or_null() { return i_ < s_.size() ? static_cast<uint8_t>(s_[i_++]) : 0; }

  Failure at_index(std::string_view message, std::size_t index) const;

  Outcome parse_ident(std::string_view rest);

  Outcome parse_number(bool positive, uint64_t significand, Number& number);

  static Outcome as_float(Outcome failure, Number& number);

  Outcome parse_long_integer(bool positive, uint64_t significand, Number& number);

  Outcome parse_decimal(bool positive, uint64_t significand, int exponent_before, double& value);

  Outcome parse_exponent(bool positive, uint64_t significand, int starting_exponent, double& value);

  Outcome from_parts(bool positive, uint64_t significand, int exponent, double& value);

  Outcome parse_escape(std::string& out);

  Outcome decode_hex_escape(uint32_t& value);

  Outcome parse_unicode_escape(std::string& out);

  Outcome skip_array_rest();

  Outcome skip_object_rest();

  Outcome skip_integer();

  Outcome skip_str();

  // Nested arrays and objects allowed, counting the list's own array as the first.
  static constexpr int kDepthLimit = 128;

  std::string_view s_;
  std::size_t i_ = 0;
  int remaining_depth_ = kDepthLimit;
};

}  // namespace image_export::json_read
