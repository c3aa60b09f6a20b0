/*
 * Tests the PNG encoder at two levels. expect_well_formed walks the chunk structure and inflates
 * the image data with zlib. expect_round_trip then decodes with libpng through
 * png_test::decode_png and compares the pixels with the RGBA source. make_rgba seeds its generator
 * from the size, so equal sizes give equal pictures, and relayout stores them in other channel
 * orders and strides. Cases cover both filters, several levels, the run-length option, thread
 * counts, encoder reuse and the views the encoder refuses.
 */
#include "shell/image/png_encoder.hpp"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "support/png_decode.hpp"

namespace {

using shell::PixelLayout;
using shell::PixelView;
using shell::PngBytes;

// PNG stores chunk lengths and CRCs big-endian.
uint32_t read_u32(const uint8_t* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

// Walks the chunks, checks every CRC and the chunk order, and inflates the joined IDAT
// data with zlib: the stream must end exactly at the end of the data (one final block,
// right Adler-32) and give exactly the filtered image size.
void expect_well_formed(const PngBytes& png, uint32_t width, uint32_t height) {
  static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  ASSERT_GE(png.size(), 8u);
  ASSERT_EQ(std::memcmp(png.data(), signature, 8), 0);
  std::vector<std::string> types;
  std::vector<uint8_t> idat;
  std::size_t at = 8;
  while (at + 12 <= png.size()) {
    const uint32_t length = read_u32(&png[at]);
    // The bounds check comes before the data and CRC are read, so a bad length fails here instead
    // of reading past the buffer.
    ASSERT_LE(at + 12 + length, png.size());
    const std::string type(reinterpret_cast<const char*>(&png[at + 4]), 4);
    // The CRC covers the type and the data, not the length field.
    const uint32_t crc = static_cast<uint32_t>(crc32(0, &png[at + 4], length + 4));
    ASSERT_EQ(crc, read_u32(&png[at + 8 + length])) << type << " chunk CRC";
    if (type == "IDAT") idat.insert(idat.end(), &png[at + 8], &png[at + 8 + length]);
    // Runs of one type collapse to one entry, so any number of IDAT chunks still gives the order
    // IHDR, IDAT, IEND.
    if (types.empty() || types.back() != type) types.push_back(type);
    at += 12 + length;
  }
  EXPECT_EQ(at, png.size()) << "nothing after IEND";
  EXPECT_EQ(types, (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));

  // Each row is one filter byte plus four bytes per pixel. For example, 5x3 gives (5*4+1)*3 = 63
  // bytes.
  const std::size_t filtered = (std::size_t{width} * 4 + 1) * height;
  // The 16 spare bytes let an oversized stream inflate past the expected size, so the excess shows
  // up as a raw_size mismatch.
  std::vector<uint8_t> raw(filtered + 16);
  uLongf raw_size = raw.size();
  // uncompress2 sets used to the input it consumed. Matching idat.size() means no bytes follow the
  // end of the zlib stream.
  uLong used = idat.size();
  ASSERT_EQ(uncompress2(raw.data(), &raw_size, idat.data(), &used), Z_OK);
  EXPECT_EQ(raw_size, filtered);
  EXPECT_EQ(used, idat.size()) << "the zlib stream ends where the data ends";
}

// Pixels as an RGBA picture; `alpha` false makes every pixel opaque.
using Pattern = uint8_t (*)(uint32_t x, uint32_t y, int channel, std::mt19937& random);

// Random bytes that barely compress.
uint8_t noise(uint32_t, uint32_t, int, std::mt19937& random) {
  return static_cast<uint8_t>(random());
}
// A smooth ramp that differs per channel.
uint8_t gradient(uint32_t x, uint32_t y, int channel, std::mt19937&) {
  return static_cast<uint8_t>(x * (channel + 1) + y * 3);
}
// Alternating 64x48 blocks of two colours, which compress very well.
uint8_t flat(uint32_t x, uint32_t y, int channel, std::mt19937&) {
  return static_cast<uint8_t>((x / 64 + y / 48) % 2 ? 40 * channel : 250 - channel);
}

std::vector<uint8_t> make_rgba(uint32_t width, uint32_t height, Pattern pattern, bool alpha) {
  // Seeding from the size makes equal sizes give equal pixels; the reuse test relies on this when
  // it compares its first and third outputs.
  std::mt19937 random(width * 31 + height);
  std::vector<uint8_t> pixels(std::size_t{width} * height * 4);
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      uint8_t* p = &pixels[(std::size_t{y} * width + x) * 4];
      for (int c = 0; c < 4; ++c) p[c] = pattern(x, y, c, random);
      // Pictures meant for layouts without an alpha byte are built opaque, since the encoder is
      // expected to write 255 there.
      if (!alpha) p[3] = 255;
    }
  }
  return pixels;
}

// Stores an RGBA picture in another source layout, with `row_padding` junk bytes after
// each row and junk in an unused byte.
std::vector<uint8_t> relayout(const std::vector<uint8_t>& rgba, uint32_t width, uint32_t height,
                              PixelLayout layout, std::size_t row_padding) {
  const std::size_t stride = std::size_t{width} * 4 + row_padding;
  // Filling with 0xA5 leaves nonzero junk in the row padding and in any unused byte, which the
  // encoder must not copy into the picture.
  std::vector<uint8_t> out(stride * height, 0xA5);
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      const uint8_t* s = &rgba[(std::size_t{y} * width + x) * 4];
      uint8_t* d = &out[y * stride + std::size_t{x} * 4];
      d[layout.red] = s[0];
      d[layout.green] = s[1];
      d[layout.blue] = s[2];
      // A negative alpha index means the layout has no alpha byte.
      if (layout.alpha >= 0) d[layout.alpha] = s[3];
    }
  }
  return out;
}

void expect_round_trip(const PngBytes& png, uint32_t width, uint32_t height,
                       const std::vector<uint8_t>& rgba, const std::string& what) {
  SCOPED_TRACE(what);
  expect_well_formed(png, width, height);
  auto decoded = png_test::decode_png(png);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->width, width);
  EXPECT_EQ(decoded->height, height);
  EXPECT_EQ(decoded->bit_depth, 8);
  // The output is expected to be 8-bit RGBA for every source layout.
  EXPECT_EQ(decoded->color_type, PNG_COLOR_TYPE_RGB_ALPHA);
  ASSERT_EQ(decoded->pixels.size(), rgba.size());
  EXPECT_TRUE(decoded->pixels == rgba) << "pixels differ";
}

// Runs every size with both filters. The sizes cover one pixel, single rows and columns, an odd
// width, and large pictures in both noise and flat content.
TEST(PngEncoder, RoundTripsThroughLibpngForManySizesAndContents) {
  struct Case {
    uint32_t width, height;
    Pattern pattern;
    const char* name;
  };
  // The large ones are split into several stripes.
  const Case cases[] = {
      {1, 1, noise, "1x1"},
      {2, 1, gradient, "2x1"},
      {1, 2, gradient, "1x2"},
      {5, 3, noise, "5x3"},
      {1, 300, gradient, "1x300"},
      {300, 1, noise, "300x1"},
      {257, 63, flat, "257x63"},
      {1000, 1100, noise, "1000x1100 noise"},
      {1000, 1100, flat, "1000x1100 flat"},
      {64, 20000, gradient, "64x20000"},
  };
  for (const auto filter : {shell::PngFilter::Up, shell::PngFilter::Sub}) {
    shell::PngEncoder encoder(shell::PngOptions{.filter = filter});
    for (const auto& c : cases) {
      const auto rgba = make_rgba(c.width, c.height, c.pattern, true);
      auto png = encoder.encode(
          PixelView{rgba.data(), c.width, c.height, c.width * 4ul, shell::kRgbaLayout});
      ASSERT_TRUE(png) << c.name << ": " << png.error_text();
      expect_round_trip(png.value(), c.width, c.height, rgba,
                        std::string(c.name) + (filter == shell::PngFilter::Up ? " up" : " sub"));
    }
  }
}

// One opaque gradient is stored in each layout. Padding 7 gives a stride that is not a multiple of
// four, and XRGB puts red at byte 1 with no alpha byte.
TEST(PngEncoder, ReordersChannelsMakesPaddedSourcesOpaqueAndHonoursTheStride) {
  const uint32_t width = 333;
  const uint32_t height = 1500;  // several stripes
  const auto rgba = make_rgba(width, height, gradient, false);
  const struct {
    const char* name;
    PixelLayout layout;
    std::size_t padding;
  } cases[] = {
      {"BGRX, the X11 little-endian layout", shell::kBgrxLayout, 0},
      {"BGRX with padded rows", shell::kBgrxLayout, 12},
      {"XRGB", PixelLayout{1, 2, 3, -1}, 4},
      {"RGBA with padded rows", shell::kRgbaLayout, 7},
  };
  for (const auto filter : {shell::PngFilter::Up, shell::PngFilter::Sub}) {
    for (const auto& c : cases) {
      const auto source = relayout(rgba, width, height, c.layout, c.padding);
      auto png = shell::encode_png(
          PixelView{source.data(), width, height, width * 4 + c.padding, c.layout},
          shell::PngOptions{.filter = filter});
      ASSERT_TRUE(png) << c.name;
      expect_round_trip(png.value(), width, height, rgba,
                        std::string(c.name) + (filter == shell::PngFilter::Up ? " up" : " sub"));
    }
  }
}

// Encoding with 1 and with 8 threads must give byte-identical output, not just the same pixels.
TEST(PngEncoder, OutputDoesNotDependOnTheNumberOfThreads) {
  const uint32_t width = 1200;
  const uint32_t height = 1000;
  const auto rgba = make_rgba(width, height, flat, true);
  const PixelView view{rgba.data(), width, height, width * 4ul, shell::kRgbaLayout};
  auto single = shell::encode_png(view, shell::PngOptions{.threads = 1});
  auto many = shell::encode_png(view, shell::PngOptions{.threads = 8});
  ASSERT_TRUE(single);
  ASSERT_TRUE(many);
  EXPECT_TRUE(single.value() == many.value());
}

// A small picture encoded after a big one must decode to the small picture alone. Encoding the big
// one again must repeat the first bytes exactly.
TEST(PngEncoder, AReusedEncoderGivesEachPictureItsOwnBytes) {
  shell::PngEncoder encoder;
  const auto big = make_rgba(900, 1300, noise, true);
  const auto small = make_rgba(17, 5, gradient, true);
  const PixelView big_view{big.data(), 900, 1300, 900 * 4, shell::kRgbaLayout};
  auto first = encoder.encode(big_view);
  auto second = encoder.encode(PixelView{small.data(), 17, 5, 17 * 4, shell::kRgbaLayout});
  auto third = encoder.encode(big_view);
  ASSERT_TRUE(first && second && third);
  expect_round_trip(second.value(), 17, 5, small, "small after big");
  expect_round_trip(third.value(), 900, 1300, big, "big again");
  EXPECT_TRUE(first.value() == third.value());
}

// Levels 1, 6 and 9, and level 1 with the run-length option, must each still decode to the source.
TEST(PngEncoder, OtherLevelsAndTheRunLengthStrategyStayReadable) {
  const auto rgba = make_rgba(640, 1800, flat, true);
  for (const auto& options :
       {shell::PngOptions{.level = 1}, shell::PngOptions{.level = 6}, shell::PngOptions{.level = 9},
        shell::PngOptions{.level = 1, .rle = true}}) {
    auto png =
        shell::encode_png(PixelView{rgba.data(), 640, 1800, 640 * 4, shell::kRgbaLayout}, options);
    ASSERT_TRUE(png);
    expect_round_trip(png.value(), 640, 1800, rgba,
                      "level " + std::to_string(options.level) + (options.rle ? " rle" : ""));
  }
}

// Cases: a null pixel pointer, a zero width or height, a stride of 15 below the 4*4 = 16 bytes a
// row needs, and a blue index of 4 outside a 4-byte pixel. The encode result tests false for each.
TEST(PngEncoder, RefusesPicturesItCannotWrite) {
  const std::vector<uint8_t> pixels(64, 0);
  const struct {
    const char* name;
    PixelView view;
  } cases[] = {
      {"no pixels", PixelView{nullptr, 2, 2, 8, shell::kRgbaLayout}},
      {"zero width", PixelView{pixels.data(), 0, 2, 8, shell::kRgbaLayout}},
      {"zero height", PixelView{pixels.data(), 2, 0, 8, shell::kRgbaLayout}},
      {"stride shorter than a row", PixelView{pixels.data(), 4, 2, 15, shell::kRgbaLayout}},
      {"channel outside the pixel", PixelView{pixels.data(), 2, 2, 8, PixelLayout{0, 1, 4, -1}}},
  };
  for (const auto& c : cases) EXPECT_FALSE(shell::encode_png(c.view)) << c.name;
}

}  // namespace
