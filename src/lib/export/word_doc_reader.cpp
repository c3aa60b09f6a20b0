// The Word list: a JSON array of documents, each an object or a three-element array,
// mapped onto WordDoc records as the tokenizer reads them.

#include <cstdint>
#include <limits>
#include <optional>

#include "export/json_tokenizer.hpp"
#include "export/word_doc.hpp"

namespace image_export {
namespace {

using json_read::Failure;
using json_read::is_digit;
using json_read::kEofWhileParsingValue;
using json_read::kRecursionLimitExceeded;
using json_read::kTrailingCharacters;
using json_read::Number;
using json_read::Outcome;
using json_read::unplaced;

// Reads the list in one pass over the text, going from the array to each document and then to each
// field. Every level returns the first failure as an Outcome, where empty means success, and stops
// there. Documents read before a failure stay in the vector, but parse_word_doc_list then drops
// it.
class WordDocReader : private json_read::Tokenizer {
 public:
  explicit WordDocReader(std::string_view text) : Tokenizer(text) {}

  Outcome read(std::vector<WordDoc>& docs) {
    if (auto failure = read_word_doc_array(docs)) return failure;
    // Whitespace after the closing bracket is allowed, but any other byte after it is a failure,
    // so "[] x" is rejected with kTrailingCharacters.
    if (parse_whitespace()) return peek_error(kTrailingCharacters);
    return std::nullopt;
  }

 private:
  Outcome read_word_doc_array(std::vector<WordDoc>& docs) {
    const auto next = parse_whitespace();
    if (!next) return peek_error(kEofWhileParsingValue);
    Outcome failure;
    if (*next == '[') {
      // enter is checked before the bracket is eaten, and leave runs whether or not the body
      // failed, so nesting is counted evenly.
      if (!enter()) return peek_error(kRecursionLimitExceeded);
      eat();
      Outcome body = collect_word_docs(docs);
      leave();
      Outcome end = end_seq();
      // A failure inside the body wins over one from the closing bracket, because it was met
      // first.
      failure = body ? body : end;
    } else {
      // Any other top-level value, such as an object or a number, fails as a wrong type that
      // expected "a sequence".
      failure = peek_invalid_type("a sequence");
    }
    return placed(std::move(failure));
  }

  // Each pass reads one document. An empty array yields no documents and no failure.
  Outcome collect_word_docs(std::vector<WordDoc>& docs) {
    bool first = true;
    for (;;) {
      bool more = false;
      if (auto failure = has_next_element(first, more)) return failure;
      if (!more) return std::nullopt;
      WordDoc doc;
      if (auto failure = read_word_doc(doc)) return failure;
      docs.push_back(std::move(doc));
    }
  }

  Outcome read_word_doc(WordDoc& doc) {
    const auto next = parse_whitespace();
    if (!next) return peek_error(kEofWhileParsingValue);
    Outcome failure;
    // The form is chosen by the first byte that is not whitespace: '[' reads the fields by
    // position and '{' reads them by key. A string or number here fails with "expected struct
    // WordDoc".
    if (*next == '[') {
      if (!enter()) return peek_error(kRecursionLimitExceeded);
      eat();
      Outcome body = read_word_doc_fields(doc);
      leave();
      Outcome end = end_seq();
      failure = body ? body : end;
    } else if (*next == '{') {
      if (!enter()) return peek_error(kRecursionLimitExceeded);
      eat();
      Outcome body = read_word_doc_keys(doc);
      leave();
      Outcome end = end_map();
      failure = body ? body : end;
    } else {
      failure = peek_invalid_type(word_doc_expecting);
    }
    return placed(std::move(failure));
  }

  // Array form: [name, path, pages].
  Outcome read_word_doc_fields(WordDoc& doc) {
    bool first = true;
    for (int field = 0; field < 3; ++field) {
      bool more = false;
      if (auto failure = has_next_element(first, more)) return failure;
      if (!more) {
        // Too few elements report how many were found, e.g. ["a","b"] gives "invalid length 2,
        // expected struct WordDoc with 3 elements". A fourth element is not read here and is left
        // for end_seq in read_word_doc.
        return unplaced("invalid length " + std::to_string(field) + ", expected " +
                        std::string(word_doc_expecting) + " with 3 elements");
      }
      // Positions 0, 1 and 2 are name, path and pages, in the same order as the list script writes
      // the fields.
      Outcome failure = field == 0   ? read_string(doc.name)
                        : field == 1 ? read_string(doc.path)
                                     : read_u32(doc.pages);
      if (failure) return failure;
    }
    return std::nullopt;
  }

  // Object form: keys in any order, unknown keys skipped, each known key once.
  Outcome read_word_doc_keys(WordDoc& doc) {
    bool have_name = false;
    bool have_path = false;
    bool have_pages = false;
    bool first = true;
    for (;;) {
      bool more = false;
      if (auto failure = has_next_key(first, more)) return failure;
      if (!more) break;
      eat();  // the key's opening quote
      std::string key;
      if (auto failure = parse_str(key)) return failure;
      // seen points at the flag of a known key. It is null for any other key, whose value is
      // skipped whatever its type, and unknown keys may repeat freely.
      bool* seen = key == "name"    ? &have_name
                   : key == "path"  ? &have_path
                   : key == "pages" ? &have_pages
                                    : nullptr;
      // The duplicate is caught before its colon and value are read, e.g. {"name":"a","name":"b"}
      // fails with "duplicate field `name`".
      if (seen && *seen) return unplaced("duplicate field `" + key + "`");
      if (auto failure = parse_object_colon()) return failure;
      Outcome failure = seen == &have_name    ? read_string(doc.name)
                        : seen == &have_path  ? read_string(doc.path)
                        : seen == &have_pages ? read_u32(doc.pages)
                                              : skip_value();
      if (failure) return failure;
      // The flag is set only after the value was read without failure.
      if (seen) *seen = true;
    }
    // The checks run in the order name, path, pages, so an object that lacks both path and pages
    // reports path.
    if (!have_name) return unplaced("missing field `name`");
    if (!have_path) return unplaced("missing field `path`");
    if (!have_pages) return unplaced("missing field `pages`");
    return std::nullopt;
  }

  Outcome read_string(std::string& out) {
    const auto next = parse_whitespace();
    if (!next) return peek_error(kEofWhileParsingValue);
    if (*next == '"') {
      eat();
      // Cleared so that the string read replaces whatever out held before instead of adding to it.
      out.clear();
      return parse_str(out);
    }
    return placed(peek_invalid_type("a string"));
  }

  Outcome read_u32(uint32_t& out) {
    const auto next = parse_whitespace();
    if (!next) return peek_error(kEofWhileParsingValue);
    Number number;
    // A leading '-' is eaten here and handed to parse_integer as the sign. Any other first byte
    // that is not a digit, such as '"' or 't', fails as a wrong type.
    if (*next == '-') {
      eat();
      if (auto failure = parse_integer(false, number)) return failure;
    } else if (is_digit(*next)) {
      if (auto failure = parse_integer(true, number)) return failure;
    } else {
      return placed(peek_invalid_type("u32"));
    }
    constexpr uint64_t kMax = std::numeric_limits<uint32_t>::max();
    // The kind of number chooses the message: 4294967296 and -1 both give "invalid value: ...,
    // expected u32", while 1.5 gives "invalid type: ..., expected u32".
    switch (number.kind) {
      case Number::Kind::kUnsigned:
        if (number.unsigned_value <= kMax) {
          out = static_cast<uint32_t>(number.unsigned_value);
          return std::nullopt;
        }
        return placed(unplaced("invalid value: " + number.describe() + ", expected u32"));
      case Number::Kind::kNegative:
        return placed(unplaced("invalid value: " + number.describe() + ", expected u32"));
      case Number::Kind::kFloat:
        return placed(unplaced("invalid type: " + number.describe() + ", expected u32"));
    }
    return std::nullopt;
  }
};

}  // namespace

shell::Result<std::vector<WordDoc>> parse_word_doc_list(std::string_view text) {
  std::vector<WordDoc> docs;
  WordDocReader reader(text);
  if (auto failure = reader.read(docs)) {
    std::string message = std::move(failure->message);
    // A line of 0 means the failure has no position, so the message is left without " at line L
    // column C".
    if (failure->line != 0) {
      message += " at line " + std::to_string(failure->line) + " column " +
                 std::to_string(failure->column);
    }
    return shell::make_error(std::move(message));
  }
  return docs;
}

}  // namespace image_export
