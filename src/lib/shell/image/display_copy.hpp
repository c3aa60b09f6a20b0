#pragma once

#include <cstdint>

#include "shell/image/png_encoder.hpp"

namespace shell {

// The copy's size for a picture: its shape, the longest side at most `limit` (rounded to the
// nearest pixel, at least 1), never larger than the picture.
struct CopySize {
  uint32_t width = 0;
  uint32_t height = 0;
  bool operator==(const CopySize&) const = default;
};
CopySize display_copy_size(uint32_t width, uint32_t height, uint32_t limit);

// Each copy pixel is the average of the picture's pixels under it (area weighted where a copy
// pixel's edge falls inside a picture pixel). Empty for an empty picture or a limit of 0.
// `threads` share the rows (the calling one among them).
DisplayCopy make_display_copy(const PixelView& image, uint32_t limit, unsigned threads = 1);

}  // namespace shell
