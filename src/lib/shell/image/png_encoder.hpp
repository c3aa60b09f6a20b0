#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "shell/result.hpp"
#include "shell/screen_capture.hpp"

namespace shell {

// Where the colour channels sit inside one 4-byte source pixel (byte offsets); an alpha
// offset below zero means the source has no alpha and the picture is opaque (255).
struct PixelLayout {
  uint8_t red = 0;
  uint8_t green = 1;
  uint8_t blue = 2;
  int8_t alpha = 3;
};

inline constexpr PixelLayout kRgbaLayout{0, 1, 2, 3};
// 32-bit TrueColor X images on a little-endian client: B, G, R, padding.
inline constexpr PixelLayout kBgrxLayout{2, 1, 0, -1};

// Rows top first; `stride` is the distance in bytes from one row to the next.
struct PixelView {
  const uint8_t* pixels = nullptr;
  uint32_t width = 0;
  uint32_t height = 0;
  std::size_t stride = 0;
  PixelLayout layout = kRgbaLayout;
};

// The PNG row filter used for every row. Both cost one subtraction per byte; on screen
// content (text, flat areas, vertical gradients) "up" compresses noticeably better.
enum class PngFilter { Sub, Up };

struct PngOptions {
  int level = 2;         // zlib level, 1 (fastest) to 9
  bool rle = false;      // zlib's run-length strategy instead of the default matcher
  unsigned threads = 0;  // 0: one per processor, at most 8
  PngFilter filter = PngFilter::Up;
};

// Writes 8-bit RGBA PNG files, fast: every row gets one cheap filter, horizontal stripes
// of rows are deflated in parallel, and the stripes are joined into one zlib stream (every
// stripe but the last ends on a byte-aligned sync-flush boundary, one Adler-32 over all).
// The result is an ordinary PNG that any decoder reads. Buffers and compressor state are
// kept for the next picture, so an encoder is best reused; one encode at a time per
// object (calls from several threads need a lock around it).
class PngEncoder {
 public:
  explicit PngEncoder(PngOptions options = {});
  ~PngEncoder();
  PngEncoder(const PngEncoder&) = delete;
  PngEncoder& operator=(const PngEncoder&) = delete;

  Result<PngBytes> encode(const PixelView& image);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// One picture with a temporary encoder.
Result<PngBytes> encode_png(const PixelView& image, PngOptions options = {});

}  // namespace shell
