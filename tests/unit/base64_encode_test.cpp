/*
 * Checks the standard-alphabet Base64 encoder against known vectors, hand-worked edge bytes and a
 * bit-by-bit reference over every length up to 200. Also checks that the append form keeps the
 * existing text and writes one unbroken line.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "shell/encoding/base64.hpp"

namespace {

std::vector<uint8_t> bytes_of(std::string_view text) {
  return {text.begin(), text.end()};
}

// Bit-by-bit reference: six bits at a time off the front of the input.
std::string reference_encode(const std::vector<uint8_t>& bytes) {
  static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  // Only the low bits of buffer are read, and at most 13 are ever pending, so older bytes shifting
  // out of the 32 bits do no harm. For "f" (0x66): 102 >> 2 = 25 gives 'Z', the two leftover bits
  // shift up to 32 giving 'g', and padding makes "Zg==".
  uint32_t buffer = 0;
  int bits = 0;
  for (uint8_t byte : bytes) {
    buffer = (buffer << 8) | byte;
    bits += 8;
    while (bits >= 6) {
      bits -= 6;
      out += alphabet[(buffer >> bits) & 63];
    }
  }
  if (bits > 0) out += alphabet[(buffer << (6 - bits)) & 63];
  while (out.size() % 4) out += '=';
  return out;
}

TEST(Base64Encode, MatchesTheStandardTestVectors) {
  const std::pair<const char*, const char*> vectors[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
  };
  for (const auto& [plain, encoded] : vectors) {
    EXPECT_EQ(shell::base64_encode_standard(bytes_of(plain)), encoded) << plain;
  }
}

TEST(Base64Encode, UsesPlusAndSlashForTheLastTwoDigits) {
  // 0xFB 0xFF 0xBF splits into the six-bit values 62, 63, 62, 63. 0xFF 0xFF gives 63, 63 and 60
  // ('8') plus one pad.
  EXPECT_EQ(shell::base64_encode_standard(std::vector<uint8_t>{0xFB, 0xFF, 0xBF}), "+/+/");
  EXPECT_EQ(shell::base64_encode_standard(std::vector<uint8_t>{0xFF, 0xFF}), "//8=");
}

// Every length up to a few blocks of the unrolled loop, so that each tail and each
// hand-over between the wide loop and the narrow one is met.
TEST(Base64Encode, AgreesWithTheReferenceForEveryLengthAndByteValue) {
  // A fixed seed keeps the bytes the same from run to run, so a failing length can be reproduced.
  std::mt19937 random(7);
  for (std::size_t length = 0; length <= 200; ++length) {
    std::vector<uint8_t> bytes(length);
    for (auto& byte : bytes) byte = static_cast<uint8_t>(random());
    const std::string encoded = shell::base64_encode_standard(bytes);
    ASSERT_EQ(encoded, reference_encode(bytes)) << "length " << length;
    ASSERT_EQ(encoded.size(), shell::base64_encoded_size(length));
  }
  std::vector<uint8_t> all(256 * 3);
  // Since 7 is odd, each 256-byte run holds every byte value once. The i / 256 term shifts the
  // pattern in each run; for example, i = 256 gives 1793, stored as 1.
  for (std::size_t i = 0; i < all.size(); ++i) all[i] = static_cast<uint8_t>(i * 7 + i / 256);
  EXPECT_EQ(shell::base64_encode_standard(all), reference_encode(all));
}

TEST(Base64Encode, AppendKeepsWhatIsAlreadyThereAndAddsNoLineBreaks) {
  std::vector<uint8_t> big(100000);
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>(i ^ (i >> 8));
  std::string text = "data:image/png;base64,";
  shell::base64_append_standard(text, big);
  ASSERT_EQ(text.rfind("data:image/png;base64,", 0), 0u);
  // The prefix is 22 characters long, so everything after it is the encoded data.
  EXPECT_EQ(text.substr(22), reference_encode(big));
  EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos);
}

}  // namespace
