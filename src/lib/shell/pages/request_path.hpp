#pragma once

#include <string>
#include <string_view>

namespace shell {

// "%XX" escapes decoded to bytes, the result read as UTF-8 with ill-formed bytes
// replaced. A "%" not followed by two hex digits stays as it is.
std::string percent_decode_lossy(std::string_view text);

// The asset-table key for a request path: without query and fragment, one trailing "/"
// dropped, percent-decoded, one leading "/" dropped; empty means "index.html".
std::string asset_key_for_request(std::string_view request_path);

}  // namespace shell
