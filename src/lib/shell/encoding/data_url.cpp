#include "shell/encoding/data_url.hpp"

#include "shell/encoding/base64.hpp"
#include "shell/image/byte_buffers.hpp"

namespace shell {

std::string DataUrl::prefix() const {
  return "data:" + mime_type + ";base64,";
}

std::string DataUrl::text() const {
  std::string text = prefix();
  if (bytes) base64_append_standard(text, *bytes);
  return text;
}

DataUrl make_data_url(std::string mime_type, std::vector<uint8_t> bytes) {
  // The memory goes back for the next picture once the last reader is done with it.
  std::shared_ptr<const std::vector<uint8_t>> shared(
      new std::vector<uint8_t>(std::move(bytes)), [](const std::vector<uint8_t>* owned) {
        give_back_byte_buffer(std::move(*const_cast<std::vector<uint8_t>*>(owned)));
        delete owned;
      });
  return DataUrl{std::move(mime_type), std::move(shared)};
}

}  // namespace shell
