#include "shell/image/display_copy.hpp"

#include <algorithm>
#include <cmath>
#include <system_error>
#include <thread>
#include <utility>

namespace shell {
namespace {

// Each axis's weights are fixed point with this many bits and sum to 1 for every copy pixel:
// a sum over both axes of 8-bit values stays inside 32 bits (255 * 4096 * 4096 < 2^32).
constexpr int kWeightBits = 12;
constexpr uint32_t kWeightOne = 1u << kWeightBits;

// The picture pixels under one copy pixel along an axis, with their shares of it.
struct Span {
  uint32_t first = 0;
  uint32_t count = 0;
  std::size_t weights = 0;  // index of the first weight
};

struct Axis {
  std::vector<Span> spans;
  std::vector<uint32_t> weights;
};

Axis axis_weights(uint32_t source, uint32_t target) {
  Axis axis;
  axis.spans.resize(target);
  const double scale = static_cast<double>(source) / target;
  for (uint32_t o = 0; o < target; ++o) {
    const double start = o * scale;
    const double end = std::min<double>(source, (o + 1) * scale);
    const auto first = static_cast<uint32_t>(start);
    const auto last = std::min(source - 1, static_cast<uint32_t>(std::ceil(end)) - 1);
    Span& span = axis.spans[o];
    span.first = first;
    span.count = last - first + 1;
    span.weights = axis.weights.size();
    // Shares rounded so that they add up to exactly one: the rounding goes to the largest.
    uint32_t total = 0;
    std::size_t largest = span.weights;
    for (uint32_t i = first; i <= last; ++i) {
      const double covered = std::min<double>(end, i + 1.0) - std::max<double>(start, i);
      const auto weight = static_cast<uint32_t>(std::lround(covered / scale * kWeightOne));
      axis.weights.push_back(weight);
      total += weight;
      if (weight > axis.weights[largest]) largest = axis.weights.size() - 1;
    }
    axis.weights[largest] += kWeightOne - total;
  }
  return axis;
}

}  // namespace

CopySize display_copy_size(uint32_t width, uint32_t height, uint32_t limit) {
  const uint32_t longest = std::max(width, height);
  if (longest == 0 || limit == 0) return {};
  if (longest <= limit) return {width, height};
  const double scale = static_cast<double>(limit) / longest;
  auto side = [scale](uint32_t length) {
    return std::max<uint32_t>(1, static_cast<uint32_t>(std::lround(length * scale)));
  };
  return {side(width), side(height)};
}

namespace {

// Copy rows [first, last) of `copy`.
void copy_rows(const PixelView& image, const Axis& across, const Axis& down, DisplayCopy& copy,
               uint32_t first, uint32_t last) {
  const PixelLayout& layout = image.layout;
  const int offsets[4] = {layout.red, layout.green, layout.blue, layout.alpha};
  // The picture's rows under one copy row are summed down first (every byte of a row in one
  // plain loop, padding bytes included), then that sum is averaged across.
  const std::size_t row_bytes = std::size_t{image.width} * 4;
  std::vector<uint32_t> column_sums(row_bytes);
  constexpr uint32_t kHalf = 1u << (2 * kWeightBits - 1);
  for (uint32_t oy = first; oy < last; ++oy) {
    const Span& rows = down.spans[oy];
    uint32_t* sums = column_sums.data();
    for (uint32_t r = 0; r < rows.count; ++r) {
      const uint8_t* source = image.pixels + (rows.first + r) * image.stride;
      const uint32_t weight = down.weights[rows.weights + r];
      if (r == 0) {
        for (std::size_t i = 0; i < row_bytes; ++i) sums[i] = weight * source[i];
      } else {
        for (std::size_t i = 0; i < row_bytes; ++i) sums[i] += weight * source[i];
      }
    }
    uint8_t* out = copy.rgba.data() + std::size_t{oy} * copy.width * 4;
    for (uint32_t ox = 0; ox < copy.width; ++ox, out += 4) {
      const Span& columns = across.spans[ox];
      uint32_t acc[4] = {0, 0, 0, 0};
      const uint32_t* pixel = sums + 4 * std::size_t{columns.first};
      const uint32_t* weights = across.weights.data() + columns.weights;
      for (uint32_t c = 0; c < columns.count; ++c, pixel += 4) {
        for (int k = 0; k < 4; ++k) acc[k] += weights[c] * pixel[k];
      }
      for (int k = 0; k < 4; ++k) {
        if (offsets[k] < 0) {
          out[k] = 255;
          continue;
        }
        // Rounded to the nearest, without overflowing where the sum is close to 2^32.
        const uint32_t value = acc[offsets[k]];
        out[k] = static_cast<uint8_t>((value >> (2 * kWeightBits)) +
                                      ((value & ((1u << (2 * kWeightBits)) - 1)) >= kHalf));
      }
    }
  }
}

}  // namespace

DisplayCopy make_display_copy(const PixelView& image, uint32_t limit, unsigned threads) {
  const CopySize size = display_copy_size(image.width, image.height, limit);
  DisplayCopy copy;
  if (size.width == 0 || !image.pixels) return copy;
  copy.width = size.width;
  copy.height = size.height;
  copy.picture_width = image.width;
  copy.picture_height = image.height;
  copy.rgba.resize(std::size_t{size.width} * size.height * 4);
  const Axis across = axis_weights(image.width, size.width);
  const Axis down = axis_weights(image.height, size.height);
  // Bands of rows, one a thread; the first on this one. A thread that cannot start leaves its
  // band to this one.
  const unsigned bands = std::clamp(threads, 1u, std::max(1u, size.height));
  std::vector<std::thread> helpers;
  std::vector<std::pair<uint32_t, uint32_t>> left_over;
  auto band = [&](unsigned b) {
    return std::pair<uint32_t, uint32_t>(size.height * b / bands, size.height * (b + 1) / bands);
  };
  for (unsigned b = 1; b < bands; ++b) {
    const auto [first, last] = band(b);
    try {
      helpers.emplace_back([&, first, last] { copy_rows(image, across, down, copy, first, last); });
    } catch (const std::system_error&) {
      left_over.emplace_back(first, last);
    }
  }
  copy_rows(image, across, down, copy, band(0).first, band(0).second);
  for (const auto& [first, last] : left_over) copy_rows(image, across, down, copy, first, last);
  for (std::thread& helper : helpers) helper.join();
  return copy;
}

}  // namespace shell
