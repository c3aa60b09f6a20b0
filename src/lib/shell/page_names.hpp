#pragma once

#include <string>
#include <string_view>

namespace shell {

// The names under which the pages and the shell meet: the application's own URI scheme
// and host (together the pages' one origin) and the script-message channels the pages
// post to (the bridge, and the first-paint report).
struct PageNames {
  std::string scheme = "lumacrest";
  std::string host = "localhost";
  std::string bridge_channel = "lumacrest";
  std::string paint_channel = "lumacrestPaint";

  // "lumacrest://localhost".
  std::string origin() const { return scheme + "://" + host; }
  // "lumacrest://localhost/": every address of the pages starts with it.
  std::string origin_prefix() const { return origin() + "/"; }
  // The pages' addresses as a WebKit URL pattern: "lumacrest://localhost/*".
  std::string origin_pattern() const { return origin_prefix() + "*"; }
  bool is_own(std::string_view uri) const {
    const std::string prefix = origin_prefix();
    return uri.starts_with(prefix);
  }
};

}  // namespace shell
