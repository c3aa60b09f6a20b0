#pragma once

#include <string>
#include <string_view>

#include "shell/result.hpp"

namespace image_export {

// Strict standard base64 (alphabet A-Z a-z 0-9 + /, "=" padding required where due,
// left-over bits zero, nothing else anywhere). The error text is the decoder's message
// alone, for example "Invalid padding".
shell::Result<std::string> base64_decode_standard(std::string_view body);

// The picture bytes of an image data URL. One of the prefixes "data:image/png;base64,",
// "data:image/jpeg;base64," or "data:image/webp;base64," (exact bytes) is removed; any
// other text is decoded whole. The bytes are not checked to be an image.
// Error: "Invalid image data: " + the decoder's message.
shell::Result<std::string> decode_data_url(std::string_view data_url);

}  // namespace image_export
