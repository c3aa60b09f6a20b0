#include "shell/image/display_copy.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

using shell::CopySize;
using shell::PixelView;

TEST(DisplayCopySize, KeepsTheShapeWithinTheLimitAndNeverEnlarges) {
  const struct {
    uint32_t width, height, limit;
    CopySize expected;
  } cases[] = {
      {3840, 2160, 1350, {1350, 759}},  // landscape: 2160 * 1350 / 3840 = 759.4
      {2144, 3824, 1350, {757, 1350}},  // portrait: the height is the longest side
      {1000, 500, 1000, {1000, 500}},   // exactly the limit
      {800, 600, 1350, {800, 600}},     // smaller than the limit: its own size
      {5000, 2, 1000, {1000, 1}},       // a sliver keeps one row
      {3840, 2160, 0, {0, 0}},          // no limit: no copy
      {0, 0, 1350, {0, 0}},             // no picture
  };
  for (const auto& c : cases) {
    EXPECT_EQ(shell::display_copy_size(c.width, c.height, c.limit), c.expected)
        << c.width << "x" << c.height << " at " << c.limit;
  }
}

// The copy as it should be: every copy pixel the area-weighted mean of the picture's pixels
// under it, computed in doubles. `picture` is RGBA.
std::vector<double> reference_copy(const std::vector<uint8_t>& picture, uint32_t width,
                                   uint32_t height, CopySize size) {
  std::vector<double> out(std::size_t{size.width} * size.height * 4, 0.0);
  const double sx = static_cast<double>(width) / size.width;
  const double sy = static_cast<double>(height) / size.height;
  for (uint32_t oy = 0; oy < size.height; ++oy) {
    for (uint32_t ox = 0; ox < size.width; ++ox) {
      double sums[4] = {0, 0, 0, 0};
      for (uint32_t y = 0; y < height; ++y) {
        const double cover_y = std::min((oy + 1) * sy, y + 1.0) - std::max(oy * sy, double(y));
        if (cover_y <= 0) continue;
        for (uint32_t x = 0; x < width; ++x) {
          const double cover_x = std::min((ox + 1) * sx, x + 1.0) - std::max(ox * sx, double(x));
          if (cover_x <= 0) continue;
          for (int k = 0; k < 4; ++k) {
            sums[k] += cover_x * cover_y * picture[(std::size_t{y} * width + x) * 4 + k];
          }
        }
      }
      for (int k = 0; k < 4; ++k) {
        out[(std::size_t{oy} * size.width + ox) * 4 + k] = sums[k] / (sx * sy);
      }
    }
  }
  return out;
}

// A busy picture: edges, gradients and noise, so a wrong weight or a shifted row shows.
std::vector<uint8_t> busy_rgba(uint32_t width, uint32_t height) {
  std::vector<uint8_t> rgba(std::size_t{width} * height * 4);
  uint32_t noise = 12345;
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      uint8_t* p = &rgba[(std::size_t{y} * width + x) * 4];
      noise = noise * 1103515245u + 12345u;
      p[0] = static_cast<uint8_t>((x * 255) / std::max(1u, width - 1));
      p[1] = ((x / 3 + y / 2) % 2) ? 250 : 5;
      p[2] = static_cast<uint8_t>(noise >> 24);
      p[3] = 255;
    }
  }
  return rgba;
}

TEST(DisplayCopy, EveryPixelIsTheMeanOfThePicturesPixelsUnderIt) {
  // Whole and fractional reductions, both shapes, and a limit above the picture (a plain copy).
  const struct {
    uint32_t width, height, limit;
  } cases[] = {{64, 36, 32}, {61, 37, 23}, {37, 61, 17}, {50, 30, 49}, {40, 20, 100}, {97, 5, 10}};
  for (const auto& c : cases) {
    const std::vector<uint8_t> rgba = busy_rgba(c.width, c.height);
    const PixelView view{rgba.data(), c.width, c.height, std::size_t{c.width} * 4,
                         shell::kRgbaLayout};
    const shell::DisplayCopy copy = shell::make_display_copy(view, c.limit);
    const CopySize size = shell::display_copy_size(c.width, c.height, c.limit);
    ASSERT_EQ(copy.width, size.width);
    ASSERT_EQ(copy.height, size.height);
    EXPECT_EQ(copy.picture_width, c.width);
    EXPECT_EQ(copy.picture_height, c.height);
    ASSERT_EQ(copy.rgba.size(), std::size_t{size.width} * size.height * 4);
    const std::vector<double> expected = reference_copy(rgba, c.width, c.height, size);
    int worst = 0;
    for (std::size_t i = 0; i < expected.size(); ++i) {
      worst = std::max(worst, std::abs(copy.rgba[i] - static_cast<int>(std::lround(expected[i]))));
    }
    EXPECT_LE(worst, 1) << c.width << "x" << c.height << " at " << c.limit;
    // Rows shared among threads come out the same, whatever the split.
    for (unsigned threads : {2u, 3u, 64u}) {
      EXPECT_EQ(shell::make_display_copy(view, c.limit, threads).rgba, copy.rgba)
          << c.width << "x" << c.height << " at " << c.limit << " on " << threads << " threads";
    }
  }
}

TEST(DisplayCopy, ReadsScreenRowsAsTheEncoderDoes) {
  // Screen rows: B, G, R and a padding byte that is not alpha, with bytes past each row's end.
  const uint32_t width = 4;
  const uint32_t height = 2;
  const std::size_t stride = width * 4 + 8;
  std::vector<uint8_t> bgrx(stride * height, 0xEE);
  const uint8_t colours[4][3] = {{200, 10, 0}, {100, 30, 0}, {0, 0, 90}, {0, 0, 30}};  // R, G, B
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      uint8_t* p = &bgrx[y * stride + x * 4];
      const uint8_t* c = colours[x];
      p[0] = c[2];
      p[1] = c[1];
      p[2] = c[0];
      p[3] = 7;  // padding: must not come out as alpha
    }
  }
  const PixelView view{bgrx.data(), width, height, stride, shell::kBgrxLayout};
  const shell::DisplayCopy copy = shell::make_display_copy(view, 2);
  ASSERT_EQ(copy.width, 2u);
  ASSERT_EQ(copy.height, 1u);
  EXPECT_EQ(copy.rgba, (std::vector<uint8_t>{150, 20, 0, 255, 0, 0, 60, 255}));
}

TEST(DisplayCopy, NoCopyForNoLimitOrNoPicture) {
  const std::vector<uint8_t> rgba = busy_rgba(8, 8);
  EXPECT_TRUE(shell::make_display_copy({rgba.data(), 8, 8, 32, shell::kRgbaLayout}, 0).empty());
  EXPECT_TRUE(shell::make_display_copy({nullptr, 8, 8, 32, shell::kRgbaLayout}, 4).empty());
  EXPECT_TRUE(shell::make_display_copy({rgba.data(), 0, 0, 0, shell::kRgbaLayout}, 4).empty());
}

}  // namespace
