#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "shell/result.hpp"

namespace shell {

// A base64 data URL ("data:" + MIME type + ";base64," + the bytes in standard base64)
// kept as its bytes. Its text is spelled out only where a reader needs text: pages that
// can take the bytes build it themselves, so megabytes of base64 are never made, copied
// or escaped on the way.
struct DataUrl {
  std::string mime_type;
  std::shared_ptr<const std::vector<uint8_t>> bytes;

  // "data:<mime_type>;base64,".
  std::string prefix() const;
  // The whole text.
  std::string text() const;
};

// Shares the bytes without copying them.
DataUrl make_data_url(std::string mime_type, std::vector<uint8_t> bytes);

// The picture bytes of an image data URL. One of the prefixes "data:image/png;base64,",
// "data:image/jpeg;base64," or "data:image/webp;base64," (exact bytes) is removed; any
// other text is decoded whole. The bytes are not checked to be an image.
// Error: "Invalid image data: " + the decoder's message.
Result<std::string> decode_data_url(std::string_view data_url);

}  // namespace shell
