#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "shell/page_assets.hpp"

namespace shell {

struct ServedAsset {
  int status = 200;
  std::string content_type;
  std::string body;
  // HTML pages only: the value of the Content-Security-Policy header.
  std::optional<std::string> content_security_policy;
};

// Answers one request of the in-process page server. The path is looked up as it is,
// then with ".html", then with "/index.html"; a path that matches nothing gets the main
// page. HTML pages carry `base_policy` with the script hashes added to script-src and,
// when the page has inline style elements, a fresh nonce (one `new_nonce()` call per
// response) on each of them and in style-src. A stored asset that does not decompress
// answers 500; a table without a main page answers 404.
ServedAsset serve_page_asset(const PageAssets& assets, std::string_view request_path,
                             std::string_view base_policy,
                             const std::function<std::string()>& new_nonce);

// The asset a request path resolves to, or nullptr.
const Asset* resolve_page_asset(const PageAssets& assets, std::string_view request_path);

// The stored bytes of an asset, decompressed; nothing when the stream is damaged or its
// length differs from the recorded one.
std::optional<std::string> decompress_asset(const Asset& asset);

}  // namespace shell
