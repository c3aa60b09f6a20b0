#include "capture_display_copy.hpp"

#include <algorithm>
#include <span>

#include "background_state.hpp"
#include "capture_events.hpp"
#include "error_log.hpp"
#include "shell/encoding/base64.hpp"

namespace host {
namespace {

// The tail of the data URL's text that is compared: it spells out the PNG's last chunks,
// whose checksums cover the whole picture.
constexpr std::size_t kCheckedBytes = 24;

// The end of the URL's text: the base64 of the last bytes, from a multiple of three on, is
// exactly how the whole text ends.
std::string url_end(const shell::DataUrl& url) {
  if (!url.bytes) return "";
  const std::vector<uint8_t>& bytes = *url.bytes;
  const std::size_t from = (bytes.size() - std::min(bytes.size(), kCheckedBytes)) / 3 * 3;
  return shell::base64_encode_standard(std::span(bytes).subspan(from));
}

std::size_t url_length(const shell::DataUrl& url) {
  return url.prefix().size() + shell::base64_encoded_size(url.bytes ? url.bytes->size() : 0);
}

}  // namespace

uint32_t display_copy_limit(shell::AppHandle& app) {
  auto main = app.get_window(kMainLabel);
  if (!main) return 0;
  auto size = main->inner_size();
  if (!size) return 0;
  return std::max(size.value().width, size.value().height);
}

void offer_display_copy(shell::AppHandle& app, shell::DisplayCopy copy, const shell::DataUrl& url) {
  if (copy.empty()) return;
  nlohmann::json payload = {
      {"width", copy.width},
      {"height", copy.height},
      {"pictureWidth", copy.picture_width},
      {"pictureHeight", copy.picture_height},
      {"urlLength", url_length(url)},
      {"urlEnd", url_end(url)},
  };
  auto sent = app.emit_event_with_bytes(kCaptureDisplayCopyEvent, std::move(payload),
                                        kDisplayCopyPixelsKey, std::move(copy.rgba));
  if (!sent) log_error("the display copy was not sent", sent.error());
}

}  // namespace host
