/*
 * Tests the reader parse_word_doc_list, the writer word_doc_list_to_json and describe_float
 * against exact strings. The error table is a value-parameterized suite: each ReaderError pairs an
 * input with the full message, and one test body asserts that reading fails and compares
 * error_text. Separate tests cover the nesting limit, the object and three-element array forms
 * with keys in any order and unknown keys skipped, empty lists, and a writer-to-reader round trip.
 * describe_float is tested on its own because the reader's messages print non-integer numbers in
 * its form, as `1000.0` for 1e3 and `-0.0` for -0.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "export/json_describe.hpp"
#include "export/word_doc.hpp"

namespace image_export {
namespace {

// name labels the case in failure output and, through the generator lambda, becomes the test's
// name suffix, so it must stay a valid identifier and unique. text is the reader's input and error
// the whole expected message, position included.
struct ReaderError {
  const char* name;
  std::string text;
  std::string error;
};

// Names the case in failure messages instead of dumping its bytes.
void PrintTo(const ReaderError& c, std::ostream* os) {
  *os << c.name;
}

// The fixture holds no state; every case comes from GetParam.
class WordDocReaderErrors : public ::testing::TestWithParam<ReaderError> {};

// A gtest message after << is evaluated only when the assertion fails, so result.value() is called
// only when reading wrongly succeeded. Worked position: for TopLevelString the input "x" is three
// bytes, so the reader stands at column 3 after the string.
TEST_P(WordDocReaderErrors, ReportTheMessageAndPlace) {
  const ReaderError& c = GetParam();
  auto result = parse_word_doc_list(c.text);
  ASSERT_FALSE(result.ok()) << "read " << result.value().size() << " documents from " << c.text;
  EXPECT_EQ(result.error_text(), c.error) << c.text;
}

// Columns count bytes from 1; a type error is placed where the reader stands after the
// offending value (before it, for an array or object), a missing field after the closing
// brace, a duplicate right after the repeated key.
INSTANTIATE_TEST_SUITE_P(
    Table, WordDocReaderErrors,
    ::testing::Values(
        ReaderError{"TopLevelObject", R"({"name":"a","path":"b","pages":1})",
                    "invalid type: map, expected a sequence at line 1 column 0"},
        ReaderError{"TopLevelString", R"("x")",
                    "invalid type: string \"x\", expected a sequence at line 1 column 3"},
        ReaderError{"TopLevelNull", "  null",
                    "invalid type: null, expected a sequence at line 1 column 6"},
        ReaderError{"ElementNumber", "[1]",
                    "invalid type: integer `1`, expected struct WordDoc at line 1 column 2"},
        ReaderError{"ElementString", R"(["doc"])",
                    "invalid type: string \"doc\", expected struct WordDoc at line 1 column 6"},
        ReaderError{"ElementNull", "[null]",
                    "invalid type: null, expected struct WordDoc at line 1 column 5"},
        ReaderError{
            "ArrayFormTooShort", R"([["a","b"]])",
            "invalid length 2, expected struct WordDoc with 3 elements at line 1 column 10"},
        ReaderError{"ArrayFormEmpty", "[[]]",
                    "invalid length 0, expected struct WordDoc with 3 elements at line 1 column 3"},
        ReaderError{"ArrayFormTooLong", R"([["a","b",1,2]])",
                    "trailing characters at line 1 column 13"},
        ReaderError{"ArrayFormTrailingComma", R"([["a","b",1,]])",
                    "trailing comma at line 1 column 13"},
        ReaderError{"TextAfterList", "[] x", "trailing characters at line 1 column 4"},
        ReaderError{"DuplicateKey", R"([{"name":"a","name":"b"}])",
                    "duplicate field `name` at line 1 column 19"},
        ReaderError{"MissingPath", R"([{"name":"a","pages":1}])",
                    "missing field `path` at line 1 column 23"},
        ReaderError{"MissingAllReportsName", "[{}]", "missing field `name` at line 1 column 3"},
        ReaderError{"MissingPagesOnLaterLine", "[\n  {\"name\": \"a\",\n   \"path\": \"b\"\n  }\n]",
                    "missing field `pages` at line 4 column 3"},
        ReaderError{"NegativePages", R"([{"name":"a","path":"b","pages":-1}])",
                    "invalid value: integer `-1`, expected u32 at line 1 column 34"},
        ReaderError{"PagesAboveU32", R"([["a","b",4294967296]])",
                    "invalid value: integer `4294967296`, expected u32 at line 1 column 20"},
        ReaderError{"PagesFraction", R"([["a","b",1.5]])",
                    "invalid type: floating point `1.5`, expected u32 at line 1 column 13"},
        ReaderError{"PagesExponent", R"([["a","b",1e3]])",
                    "invalid type: floating point `1000.0`, expected u32 at line 1 column 13"},
        ReaderError{"PagesNegativeZero", R"([["a","b",-0]])",
                    "invalid type: floating point `-0.0`, expected u32 at line 1 column 12"},
        ReaderError{"PagesBeyondU64", R"([["a","b",18446744073709551616]])",
                    "invalid type: floating point `18446744073709552000.0`, expected u32 at line 1 "
                    "column 30"},
        ReaderError{"PagesString", R"([["a","b","3"]])",
                    "invalid type: string \"3\", expected u32 at line 1 column 13"},
        ReaderError{"PagesNull", R"([["a","b",null]])",
                    "invalid type: null, expected u32 at line 1 column 14"},
        ReaderError{"PagesMap", R"([["a","b",{}]])",
                    "invalid type: map, expected u32 at line 1 column 10"},
        ReaderError{"NameNumber", R"([{"name":5}])",
                    "invalid type: integer `5`, expected a string at line 1 column 10"},
        ReaderError{"PathBoolean", R"([{"path":true}])",
                    "invalid type: boolean `true`, expected a string at line 1 column 13"},
        ReaderError{"NameSequence", R"([{"name":[]}])",
                    "invalid type: sequence, expected a string at line 1 column 9"},
        ReaderError{"StringQuotedInMessage", "[[\"a\",\"b\",\"x\\n\\\"y\\u00a0\"]]",
                    "invalid type: string \"x\\n\\\"y\\u{a0}\", expected u32 at line 1 column 24"},
        // JSON syntax.
        ReaderError{"Empty", "", "EOF while parsing a value at line 1 column 0"},
        ReaderError{"UnclosedList", "[", "EOF while parsing a list at line 1 column 1"},
        ReaderError{"UnclosedObject", R"([{"name":"a")",
                    "EOF while parsing an object at line 1 column 12"},
        ReaderError{"UnclosedString", R"([["ab)", "EOF while parsing a string at line 1 column 5"},
        ReaderError{"ObjectTrailingComma", R"([{"name":"a",}])",
                    "trailing comma at line 1 column 14"},
        ReaderError{"ListTrailingComma", R"([["a","b",1],])", "trailing comma at line 1 column 14"},
        ReaderError{"MissingComma", R"([{"name":"a" "path":"b"}])",
                    "expected `,` or `}` at line 1 column 14"},
        ReaderError{"MissingColon", R"([{"name" "a"}])", "expected `:` at line 1 column 10"},
        ReaderError{"KeyNotString", "[{name:1}]", "key must be a string at line 1 column 3"},
        ReaderError{"BadLiteral", "[nul]", "expected ident at line 1 column 5"},
        ReaderError{"LeadingZero", R"([["a","b",01]])", "invalid number at line 1 column 12"},
        ReaderError{"HugeExponent", R"([["a","b",1e400]])",
                    "number out of range at line 1 column 15"},
        ReaderError{"ControlCharacterInString", "[[\"a\x01\",\"b\",1]]",
                    "control character (\\u0000-\\u001F) found while parsing a string at line 1 "
                    "column 5"},
        ReaderError{"LoneTrailingSurrogate", R"([["\udc00","b",1]])",
                    "lone leading surrogate in hex escape at line 1 column 9"},
        ReaderError{"BadEscape", R"([["\q","b",1]])", "invalid escape at line 1 column 5"},
        // Values of unknown keys must still be valid JSON.
        ReaderError{"BadSkippedValue", R"([{"x":[1,],"name":"a","path":"b","pages":1}])",
                    "expected value at line 1 column 10"},
        ReaderError{"BadSkippedKey", R"([{"x":{"a":1,2:3}}])",
                    "key must be a string at line 1 column 14"}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

// Worked numbers: with 125 brackets the deepest level is 2 + 125 = 127 and reading passes; with
// 126 it reaches 128 and fails. The expected column is head.size() + 126 because bracket k sits at
// byte head.size() + k, counting from 1.
TEST(WordDocReader, NestingLimitCountsSkippedValues) {
  // The list is level 1 and the record level 2, so the 126th bracket inside a skipped
  // value is level 128.
  const std::string head = R"([{"name":"a","path":"b","pages":1,"x":)";
  // depth opening brackets, the same number of closing ones, then the record and list closed, so
  // the only fault is depth.
  auto nested = [&](int depth) {
    return head + std::string(depth, '[') + std::string(depth, ']') + "}]";
  };
  // The nested value belongs to unknown key "x" and is dropped, leaving one record.
  auto deepest_allowed = parse_word_doc_list(nested(125));
  ASSERT_TRUE(deepest_allowed.ok()) << deepest_allowed.error_text();
  ASSERT_EQ(deepest_allowed.value().size(), 1u);

  // One more bracket than the passing case; the message must name that bracket's column.
  auto too_deep = parse_word_doc_list(nested(126));
  ASSERT_FALSE(too_deep.ok());
  EXPECT_EQ(too_deep.error_text(),
            "recursion limit exceeded at line 1 column " + std::to_string(head.size() + 126));

  // Far deeper input fails the same way instead of exhausting the stack.
  auto hostile = parse_word_doc_list(head + std::string(100000, '['));
  // Only the prefix is checked for the deep input.
  ASSERT_FALSE(hostile.ok());
  EXPECT_TRUE(hostile.error_text().starts_with("recursion limit exceeded")) << hostile.error_text();
}

TEST(WordDocReader, ReadsBothFormsKeysInAnyOrderAndSkipsOtherKeys) {
  const std::string text =
      "\r\n [ {\"pages\":12,\"extra\":{\"a\":[1,-2.5e3,{\"b\":null}],\"c\":\"\\\"\"},"
      "\"path\":\"C:\\\\Docs\\\\Informe d\\u0027Ana.docx\",\"name\":\"Informe "
      "d\\u0027Ana.docx\"},\n"
      "[\"caf\\u00e9 \\ud83d\\ude00\",\"C:/x/caf\xC3\xA9.docx\",0],"
      "{\"name\":\"\",\"path\":\"\",\"pages\":4294967295,\"pages2\":true} ]\t";
  auto result = parse_word_doc_list(text);
  ASSERT_TRUE(result.ok()) << result.error_text();
  const std::vector<WordDoc> expected = {
      {"Informe d'Ana.docx", "C:\\Docs\\Informe d'Ana.docx", 12},
      {"caf\xC3\xA9 \xF0\x9F\x98\x80", "C:/x/caf\xC3\xA9.docx", 0},
      {"", "", 4294967295u},
  };
  EXPECT_EQ(result.value(), expected);
}

// Only white space differs between the three inputs; each must give a list with no records.
TEST(WordDocReader, EmptyArrayIsAnEmptyList) {
  for (const char* text : {"[]", " [ ] ", "\n[\n]\n"}) {
    auto result = parse_word_doc_list(text);
    ASSERT_TRUE(result.ok()) << result.error_text();
    EXPECT_TRUE(result.value().empty());
  }
}

// An empty list writes as "[]".
TEST(WordDocWriter, WritesCompactJsonInFieldOrder) {
  EXPECT_EQ(word_doc_list_to_json({}), "[]");
  // The path holds newline, tab, two low control bytes and 0x7f, to show which bytes are escaped.
  const std::vector<WordDoc> docs = {
      {"a\"b\\c", "C:\\Docs\n\t\x01\x1f\x7f", 3},
      {"caf\xC3\xA9.docx", "/x", 4294967295u},
  };
  EXPECT_EQ(
      word_doc_list_to_json(docs),
      "[{\"name\":\"a\\\"b\\\\c\",\"path\":\"C:\\\\Docs\\n\\t\\u0001\\u001f\x7f\",\"pages\":3},"
      "{\"name\":\"caf\xC3\xA9.docx\",\"path\":\"/x\",\"pages\":4294967295}]");
  // Reading the writer's output must give back the same records, so the two stay compatible.
  auto reread = parse_word_doc_list(word_doc_list_to_json(docs));
  ASSERT_TRUE(reread.ok()) << reread.error_text();
  EXPECT_EQ(reread.value(), docs);
}

// Results never use exponent notation, integral values keep a trailing ".0", negative zero keeps
// its sign, and 0.1 + 0.2 shows the seventeen digits needed to read back the same double. The
// PagesBeyondU64 case relies on this form for 18446744073709551616.
TEST(DescribeFloat, ShortestPlainDecimalWithAPoint) {
  EXPECT_EQ(describe_float(1.5), "1.5");
  EXPECT_EQ(describe_float(100.0), "100.0");
  EXPECT_EQ(describe_float(1e20), "100000000000000000000.0");
  EXPECT_EQ(describe_float(1e-7), "0.0000001");
  EXPECT_EQ(describe_float(0.1 + 0.2), "0.30000000000000004");
  EXPECT_EQ(describe_float(-2.5e-3), "-0.0025");
  EXPECT_EQ(describe_float(0.0), "0.0");
  EXPECT_EQ(describe_float(-0.0), "-0.0");
}

}  // namespace
}  // namespace image_export
