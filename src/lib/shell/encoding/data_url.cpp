/*
 * Builds and reads base64 data URLs. make_data_url hands the bytes to a shared owner that passes
 * the buffer to give_back_byte_buffer when the last copy goes. The text is encoded only on demand,
 * and decode_data_url strips a known image prefix before strict decoding.
 */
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
        // The const is cast away only to move the storage out while this deleter is its sole
        // owner, just before the vector object itself is freed.
        give_back_byte_buffer(std::move(*const_cast<std::vector<uint8_t>*>(owned)));
        delete owned;
      });
  return DataUrl{std::move(mime_type), std::move(shared)};
}

Result<std::string> decode_data_url(std::string_view data_url) {
  constexpr std::string_view kPng = "data:image/png;base64,";
  constexpr std::string_view kJpeg = "data:image/jpeg;base64,";
  constexpr std::string_view kWebp = "data:image/webp;base64,";
  std::string_view body = data_url;
  if (data_url.starts_with(kPng)) {
    body.remove_prefix(kPng.size());
  } else if (data_url.starts_with(kJpeg) || data_url.starts_with(kWebp)) {
    // The jpeg and webp prefixes have the same length, so one size serves both.
    body.remove_prefix(kJpeg.size());
  }
  auto bytes = base64_decode_standard(body);
  if (!bytes) return make_error("Invalid image data: " + bytes.error_text());
  return std::move(bytes).value();
}

}  // namespace shell
