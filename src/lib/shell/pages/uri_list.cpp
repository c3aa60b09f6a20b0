/*
 * Turns a text/uri-list into local file paths. file_paths_from_uri_list splits the text at each
 * LF, trims spaces, tabs and CR, and skips blank and "#" lines. It hands every other line to
 * file_path_of, which checks the "file:" scheme without regard to case, cuts off any query or
 * fragment, and accepts only an empty or "localhost" host. The absolute path that is left goes to
 * percent_decoded_path, and a refusal from that step drops the whole URI.
 */
#include "shell/pages/uri_list.hpp"

#include <algorithm>
#include <cctype>
#include <optional>

#include "shell/encoding/hex.hpp"

namespace shell {

namespace {

bool equals_ignoring_case(std::string_view a, std::string_view b) {
  // The casts to unsigned char matter because std::tolower on a negative char value is undefined.
  return a.size() == b.size() && std::ranges::equal(a, b, [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

std::string_view trimmed(std::string_view text) {
  constexpr std::string_view kSpace = " \t\r";
  const auto first = text.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return {};
  // Example: " a\r" gives first 1 and last 1, so the length is 1 - 1 + 1 and the result is "a".
  return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

std::optional<std::string> percent_decoded_path(std::string_view path) {
  std::string out;
  out.reserve(path.size());
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (path[i] != '%') {
      out += path[i];
      continue;
    }
    // A "%" needs two more characters after it: "%4" at the end gives i + 2 == size and is
    // refused, while "%41" passes.
    if (i + 2 >= path.size()) return std::nullopt;
    const int high = hex_digit_value(path[i + 1]);
    const int low = hex_digit_value(path[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    const char decoded = static_cast<char>(high * 16 + low);
    // "%2F" gives 2 * 16 + 15, which is '/', so it is refused just as "%00" is: decoding can never
    // add a separator or a terminator to the path.
    if (decoded == '\0' || decoded == '/') return std::nullopt;
    out += decoded;
    i += 2;
  }
  return out;
}

std::optional<std::string> file_path_of(std::string_view uri) {
  constexpr std::string_view kScheme = "file:";
  if (uri.size() < kScheme.size() ||
      !equals_ignoring_case(uri.substr(0, kScheme.size()), kScheme)) {
    return std::nullopt;
  }
  std::string_view rest = uri.substr(kScheme.size());
  // The path ends where a query or a fragment begins.
  rest = rest.substr(0, rest.find_first_of("?#"));
  if (rest.starts_with("//")) {
    rest.remove_prefix(2);
    const auto slash = rest.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    const std::string_view host = rest.substr(0, slash);
    if (!host.empty() && !equals_ignoring_case(host, "localhost")) return std::nullopt;
    rest.remove_prefix(slash);
  }
  if (!rest.starts_with('/')) return std::nullopt;
  return percent_decoded_path(rest);
}

}  // namespace

std::vector<std::string> file_paths_from_uri_list(std::string_view uri_list) {
  std::vector<std::string> paths;
  while (!uri_list.empty()) {
    const auto end = uri_list.find('\n');
    const std::string_view line = trimmed(uri_list.substr(0, end));
    // A last line with no LF takes the rest of the text, and the empty view then ends the loop.
    uri_list = end == std::string_view::npos ? std::string_view() : uri_list.substr(end + 1);
    if (line.empty() || line.starts_with('#')) continue;
    if (auto path = file_path_of(line)) paths.push_back(std::move(*path));
  }
  return paths;
}

}  // namespace shell
