// libFuzzer target: the strict base64 decoder and the data URL reader.
// Properties: no crash or sanitizer report; a body that decodes is the one canonical
// encoding of its bytes (encoding them again gives the body back); every failure text
// is one of the decoder's messages.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "shell/encoding/base64.hpp"
#include "shell/encoding/data_url.hpp"

namespace {

std::string encode(std::string_view bytes) {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    uint32_t group = static_cast<uint8_t>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) group |= static_cast<uint8_t>(bytes[i + 1]) << 8;
    if (i + 2 < bytes.size()) group |= static_cast<uint8_t>(bytes[i + 2]);
    out.push_back(kAlphabet[(group >> 18) & 63]);
    out.push_back(kAlphabet[(group >> 12) & 63]);
    out.push_back(i + 1 < bytes.size() ? kAlphabet[(group >> 6) & 63] : '=');
    out.push_back(i + 2 < bytes.size() ? kAlphabet[group & 63] : '=');
  }
  return out;
}

bool known_message(const std::string& text) {
  return text.starts_with("Invalid symbol ") || text.starts_with("Invalid last symbol ") ||
         text.starts_with("Invalid input length: ") || text == "Invalid padding";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto bytes = shell::base64_decode_standard(text);
  if (bytes) {
    if (encode(bytes.value()) != text) {
      std::fprintf(stderr, "accepted a non-canonical body\n");
      std::abort();
    }
  } else if (!known_message(bytes.error_text())) {
    std::fprintf(stderr, "unknown message: %s\n", bytes.error_text().c_str());
    std::abort();
  }

  auto url = shell::decode_data_url(text);
  if (!url && !url.error_text().starts_with("Invalid image data: ")) std::abort();
  return 0;
}
