#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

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

}  // namespace shell
