#pragma once

// Reads a PNG file with libpng's full reader (chunk CRCs and the zlib stream checked,
// no conversions), for tests that compare pixels.

#include <png.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

namespace png_test {

struct DecodedPng {
  uint32_t width = 0;
  uint32_t height = 0;
  int bit_depth = 0;
  int color_type = 0;
  std::vector<uint8_t> pixels;  // rows top first, as stored (RGBA for colour type 6)

  const uint8_t* at(uint32_t x, uint32_t y) const {
    return pixels.data() + (std::size_t{y} * width + x) * 4;
  }
};

namespace detail {
struct MemoryReader {
  const std::vector<uint8_t>* file;
  std::size_t offset;
};
inline void read_from_memory(png_structp png, png_bytep out, png_size_t length) {
  auto* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
  if (reader->offset + length > reader->file->size()) png_error(png, "read past the end");
  std::memcpy(out, reader->file->data() + reader->offset, length);
  reader->offset += length;
}
// Kept apart from the optional result: nothing with a destructor lives across setjmp.
inline bool decode_into(const std::vector<uint8_t>& file, DecodedPng& out,
                        std::vector<png_bytep>& rows) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  MemoryReader reader{&file, 0};
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_set_read_fn(png, &reader, read_from_memory);
  png_read_info(png, info);
  out.width = png_get_image_width(png, info);
  out.height = png_get_image_height(png, info);
  out.bit_depth = png_get_bit_depth(png, info);
  out.color_type = png_get_color_type(png, info);
  const std::size_t row_bytes = png_get_rowbytes(png, info);
  out.pixels.assign(row_bytes * out.height, 0);
  rows.resize(out.height);
  for (uint32_t y = 0; y < out.height; ++y) rows[y] = out.pixels.data() + y * row_bytes;
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}
}  // namespace detail

inline std::optional<DecodedPng> decode_png(const std::vector<uint8_t>& file) {
  DecodedPng decoded;
  std::vector<png_bytep> rows;
  if (!detail::decode_into(file, decoded, rows)) return std::nullopt;
  return decoded;
}

}  // namespace png_test
