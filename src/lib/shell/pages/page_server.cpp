#include "shell/pages/page_server.hpp"

#include <brotli/decode.h>

#include <vector>

#include "shell/pages/content_security_policy.hpp"
#include "shell/pages/content_type.hpp"
#include "shell/pages/html_scan.hpp"
#include "shell/pages/request_path.hpp"

namespace shell {
namespace {

ServedAsset plain_answer(int status, std::string text) {
  return ServedAsset{status, "text/plain; charset=utf-8", std::move(text), std::nullopt};
}

// The start offsets where a nonce attribute goes, one per inline style element.
std::vector<std::size_t> style_attribute_offsets(std::string_view html) {
  std::vector<std::size_t> offsets;
  for (const auto& element : find_script_and_style_elements(html)) {
    if (element.name == "style") offsets.push_back(element.name_end);
  }
  return offsets;
}

void add_nonce_attributes(std::string& html, const std::vector<std::size_t>& offsets,
                          std::string_view nonce) {
  const std::string attribute = " nonce=\"" + std::string(nonce) + "\"";
  for (auto it = offsets.rbegin(); it != offsets.rend(); ++it) html.insert(*it, attribute);
}

}  // namespace

const Asset* resolve_page_asset(const PageAssets& assets, std::string_view request_path) {
  const std::string key = asset_key_for_request(request_path);
  if (const Asset* found = assets.find(key)) return found;
  if (const Asset* found = assets.find(key + ".html")) return found;
  if (const Asset* found = assets.find(key + "/index.html")) return found;
  return assets.find("index.html");
}

std::optional<std::string> decompress_asset(const Asset& asset) {
  std::string out(asset.original_size, '\0');
  char empty = 0;
  std::size_t decoded_size = out.size();
  const BrotliDecoderResult result =
      BrotliDecoderDecompress(asset.compressed_size, asset.compressed, &decoded_size,
                              reinterpret_cast<uint8_t*>(out.empty() ? &empty : out.data()));
  if (result != BROTLI_DECODER_RESULT_SUCCESS || decoded_size != asset.original_size) {
    return std::nullopt;
  }
  return out;
}

ServedAsset serve_page_asset(const PageAssets& assets, std::string_view request_path,
                             std::string_view base_policy,
                             const std::function<std::string()>& new_nonce) {
  const Asset* asset = resolve_page_asset(assets, request_path);
  if (!asset) return plain_answer(404, "Not Found");
  auto body = decompress_asset(*asset);
  if (!body) {
    return plain_answer(500, "Failed to decompress asset " + std::string(asset->path));
  }

  ServedAsset served{200, content_type_for(asset->path, *body), std::move(*body), std::nullopt};
  if (media_type_essence(served.content_type) != "text/html" || base_policy.empty()) {
    return served;
  }

  // WebAssembly compilation is allowed (never script eval): the WebP encoder and the
  // text recognition engine are WebAssembly modules served from our own assets, and
  // the web view refuses to instantiate them without this source.
  std::vector<std::string_view> script_sources = {"'wasm-unsafe-eval'"};
  script_sources.insert(script_sources.end(), assets.common_script_hashes.begin(),
                        assets.common_script_hashes.end());
  script_sources.insert(script_sources.end(), asset->inline_script_hashes.begin(),
                        asset->inline_script_hashes.end());
  std::string policy = add_policy_sources(base_policy, "script-src", script_sources);

  const auto style_offsets = style_attribute_offsets(served.body);
  if (!style_offsets.empty() && new_nonce) {
    const std::string nonce = new_nonce();
    // A nonce that could break out of the attribute or the policy is not used; the
    // page's styles then stay under 'unsafe-inline'.
    if (is_valid_policy_nonce(nonce)) {
      add_nonce_attributes(served.body, style_offsets, nonce);
      const std::string source = "'nonce-" + nonce + "'";
      const std::string_view sources[] = {source};
      policy = add_policy_sources(policy, "style-src", sources);
    }
  }
  served.content_security_policy = std::move(policy);
  return served;
}

}  // namespace shell
