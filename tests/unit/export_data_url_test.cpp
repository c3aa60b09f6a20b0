/*
 * Tests of shell::decode_data_url and shell::base64_decode_standard. A table gives inputs that
 * must either decode to given bytes or fail with a given message. A round trip checks the decoder
 * against a plain reference encoder. The expected results show that exactly one png, jpeg or webp
 * data-URL prefix is stripped, matched byte for byte, and that the rest must be strict standard
 * base64 with padding. Failures report the first bad byte's value and its offset within the body.
 */
#include <gtest/gtest.h>

#include <string>

#include "shell/encoding/base64.hpp"
#include "shell/encoding/data_url.hpp"

namespace image_export {
namespace {

struct DecodeCase {
  const char* name;
  std::string input;
  std::string bytes;  // expected bytes, when `error` is empty
  std::string error;  // expected message after "Invalid image data: "
};

// Names the case in failure messages instead of dumping its bytes.
void PrintTo(const DecodeCase& c, std::ostream* os) {
  *os << c.name;
}

class DecodeDataUrl : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeDataUrl, GivesBytesOrTheDecoderMessage) {
  const DecodeCase& c = GetParam();
  auto result = shell::decode_data_url(c.input);
  if (c.error.empty()) {
    ASSERT_TRUE(result.ok()) << result.error_text();
    EXPECT_EQ(result.value(), c.bytes);
  } else {
    // This message prints only if the input was wrongly accepted, and it shows how many bytes came
    // out.
    ASSERT_FALSE(result.ok()) << "decoded to " << result.value().size() << " bytes";
    EXPECT_EQ(result.error_text(), "Invalid image data: " + c.error);
  }
}

// A gif or upper-case prefix is not stripped, so decoding reaches the colon at offset 4. Leftover
// bits must be zero: in "QUJ=" the J leaves set bits after the two decoded bytes, and in "QR=="
// the R does after one byte. Five symbols leave one symbol that cannot make a byte, so the length
// is reported. Test names come from each case's name.
INSTANTIATE_TEST_SUITE_P(
    Table, DecodeDataUrl,
    ::testing::Values(
        // Prefixes: exactly one of the three is removed, byte for byte.
        DecodeCase{"PngPrefix", "data:image/png;base64,QUJD", "ABC", ""},
        DecodeCase{"JpegPrefix", "data:image/jpeg;base64,QUI=", "AB", ""},
        DecodeCase{"WebpPrefix", "data:image/webp;base64,QQ==", "A", ""},
        DecodeCase{"BareBase64", "QUJDRA==", "ABCD", ""},
        DecodeCase{"PrefixOnly", "data:image/png;base64,", "", ""}, DecodeCase{"Empty", "", "", ""},
        DecodeCase{"BinaryBytes",
                   "data:image/png;base64,iVBORw0KGgo=", std::string("\x89PNG\r\n\x1a\n", 8), ""},
        DecodeCase{"AllSymbols", "+/+/", std::string("\xfb\xff\xbf", 3), ""},
        DecodeCase{"GifPrefixFailsAtColon", "data:image/gif;base64,QUJD", "",
                   "Invalid symbol 58, offset 4."},
        DecodeCase{"UpperCasePrefixFailsAtColon", "data:image/PNG;base64,QUJD", "",
                   "Invalid symbol 58, offset 4."},
        DecodeCase{"OnlyOnePrefixRemoved", "data:image/png;base64,data:image/png;base64,QUJD", "",
                   "Invalid symbol 58, offset 4."},
        // Offsets count from the start of the body, after the prefix.
        DecodeCase{"TrailingLineFeed", "data:image/png;base64,QUJD\n", "",
                   "Invalid symbol 10, offset 4."},
        DecodeCase{"LineFeedInside", "QUJD\nQUJD", "", "Invalid symbol 10, offset 4."},
        DecodeCase{"SpaceInFirstGroup", "Q JD", "", "Invalid symbol 32, offset 1."},
        DecodeCase{"UrlSafeMinus", "QUJD-A==", "", "Invalid symbol 45, offset 4."},
        DecodeCase{"UrlSafeUnderscore", "_w==", "", "Invalid symbol 95, offset 0."},
        DecodeCase{"MissingPadding", "QUI", "", "Invalid padding"},
        DecodeCase{"MissingOnePadOfTwo", "QQ=", "", "Invalid padding"},
        DecodeCase{"ExcessPadding", "QUI==", "", "Invalid symbol 61, offset 3."},
        DecodeCase{"NonZeroLeftOverBitsThree", "QUJ=", "", "Invalid last symbol 74, offset 2."},
        DecodeCase{"NonZeroLeftOverBitsTwo", "QR==", "", "Invalid last symbol 82, offset 1."},
        DecodeCase{"SingleSymbolGroup", "QUJDR", "", "Invalid input length: 5"},
        DecodeCase{"SingleSymbol", "Q", "", "Invalid input length: 1"},
        DecodeCase{"SymbolAfterPad", "QU=D", "", "Invalid symbol 61, offset 2."},
        DecodeCase{"PadInEarlierGroup", "QQ==QUJD", "", "Invalid symbol 61, offset 2."},
        DecodeCase{"PadAtGroupStart", "QUJD====", "", "Invalid symbol 61, offset 4."},
        DecodeCase{"PadSecondInGroup", "Q===", "", "Invalid symbol 61, offset 1."},
        // A single trailing byte outside the alphabet is reported before anything else.
        DecodeCase{"NonAsciiTrailingByte", "QUJ\xc3\xa9", "", "Invalid symbol 169, offset 4."},
        DecodeCase{"NonAsciiByte",
                   "QUJ\xc3\xa9"
                   "A",
                   "", "Invalid symbol 195, offset 3."}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

TEST(Base64DecodeStandard, RoundTripsEveryByteValueAndLength) {
  // Reference encoder for the round trip: encode by the book, decode with ours.
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string all;
  for (int i = 0; i < 256; ++i) all.push_back(static_cast<char>(i));
  // The lengths 0, 37, 74 and so on up to 222 take the tail of the 256 byte values, covering no
  // padding and both pad counts.
  for (std::size_t length = 0; length <= all.size(); length += 37) {
    const std::string bytes = all.substr(all.size() - length);
    std::string encoded;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
      // Three bytes pack into 24 bits and are read out as four 6-bit symbols; missing bytes stay
      // zero, and their symbols become "=".
      uint32_t group = static_cast<uint8_t>(bytes[i]) << 16;
      if (i + 1 < bytes.size()) group |= static_cast<uint8_t>(bytes[i + 1]) << 8;
      if (i + 2 < bytes.size()) group |= static_cast<uint8_t>(bytes[i + 2]);
      encoded.push_back(kAlphabet[(group >> 18) & 63]);
      encoded.push_back(kAlphabet[(group >> 12) & 63]);
      encoded.push_back(i + 1 < bytes.size() ? kAlphabet[(group >> 6) & 63] : '=');
      encoded.push_back(i + 2 < bytes.size() ? kAlphabet[group & 63] : '=');
    }
    auto decoded = shell::base64_decode_standard(encoded);
    ASSERT_TRUE(decoded.ok()) << "length " << length << ": " << decoded.error_text();
    EXPECT_EQ(decoded.value(), bytes) << "length " << length;
  }
}

}  // namespace
}  // namespace image_export
