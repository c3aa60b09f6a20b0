/*
 * Turns a request path into an asset key: query and fragment cut, one trailing slash and the
 * leading slash dropped, escapes decoded, and the root mapped to index.html.
 */
#include "shell/pages/request_path.hpp"

#include "shell/encoding/hex.hpp"
#include "shell/encoding/utf8.hpp"

namespace shell {
// "%" with two hex digits becomes that byte; "%zz" stays literal.
std::string percent_decode_lossy(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      const int high = hex_digit_value(text[i + 1]);
      const int low = hex_digit_value(text[i + 2]);
      if (high >= 0 && low >= 0) {
        bytes.push_back(static_cast<char>((high << 4) | low));
        i += 2;
        continue;
      }
    }
    bytes.push_back(text[i]);
  }
  return utf8_lossy_decode(bytes);
}

std::string asset_key_for_request(std::string_view request_path) {
  // "/docs/?x=1" gives "docs"; "/" gives "index.html".
  std::string_view path = request_path.substr(0, request_path.find_first_of("?#"));
  if (path.ends_with('/')) path.remove_suffix(1);
  std::string decoded = percent_decode_lossy(path);
  if (decoded.starts_with('/')) decoded.erase(0, 1);
  if (decoded.empty()) decoded = "index.html";
  return decoded;
}

}  // namespace shell
