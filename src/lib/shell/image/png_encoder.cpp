#include "shell/image/png_encoder.hpp"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <limits>
#include <thread>
#include <vector>

#include "shell/image/byte_buffers.hpp"

namespace shell {
namespace {

// Rows are grouped into stripes of about this many filtered bytes: enough stripes to
// keep every thread busy on uneven content, few enough that the fresh window at each
// stripe start costs little compression.
constexpr std::size_t kStripeBytes = std::size_t{1} << 20;
constexpr std::size_t kMaxStripes = 256;
// Filtered rows are handed to zlib in batches of about this size (stays in cache).
constexpr std::size_t kBatchBytes = std::size_t{64} << 10;
constexpr unsigned kMaxThreads = 8;
constexpr uint32_t kMaxDimension = 0x7FFFFFFF;  // PNG limit
constexpr std::size_t kMaxChunkLength = 0x7FFFFFFF;
constexpr uint8_t kSubFilter = 1;
constexpr uint8_t kUpFilter = 2;

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr uint8_t kIend[12] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};

// Grows without zero-filling and keeps its memory for the next picture.
class Buffer {
 public:
  uint8_t* data() { return data_.get(); }
  const uint8_t* data() const { return data_.get(); }
  std::size_t capacity() const { return capacity_; }
  // Keeps the first `keep` bytes.
  void reserve(std::size_t wanted, std::size_t keep = 0) {
    if (wanted <= capacity_) return;
    auto bigger = std::make_unique_for_overwrite<uint8_t[]>(wanted);
    if (keep) std::memcpy(bigger.get(), data_.get(), keep);
    data_ = std::move(bigger);
    capacity_ = wanted;
  }

 private:
  std::unique_ptr<uint8_t[]> data_;
  std::size_t capacity_ = 0;
};

void put_u32_be(uint8_t* out, uint32_t value) {
  out[0] = static_cast<uint8_t>(value >> 24);
  out[1] = static_cast<uint8_t>(value >> 16);
  out[2] = static_cast<uint8_t>(value >> 8);
  out[3] = static_cast<uint8_t>(value);
}

// The two-byte zlib header for a 32 KiB window at the given level.
std::array<uint8_t, 2> zlib_header(int level) {
  const uint8_t cmf = 0x78;
  const uint8_t flevel = level <= 1 ? 0 : level <= 5 ? 1 : level == 6 ? 2 : 3;
  uint8_t flg = static_cast<uint8_t>(flevel << 6);
  flg = static_cast<uint8_t>(flg + (31 - (cmf * 256 + flg) % 31) % 31);
  return {cmf, flg};
}

template <int R, int G, int B, int A>
void reorder_row(const uint8_t* source, uint32_t width, uint8_t* rgba) {
  for (uint32_t x = 0; x < width; ++x) {
    const uint8_t* s = source + 4 * std::size_t{x};
    uint8_t* d = rgba + 4 * std::size_t{x};
    d[0] = s[R];
    d[1] = s[G];
    d[2] = s[B];
    d[3] = A < 0 ? 255 : s[A];
  }
}

void reorder_row_any(const uint8_t* source, uint32_t width, const PixelLayout& layout,
                     uint8_t* rgba) {
  for (uint32_t x = 0; x < width; ++x) {
    const uint8_t* s = source + 4 * std::size_t{x};
    uint8_t* d = rgba + 4 * std::size_t{x};
    d[0] = s[layout.red];
    d[1] = s[layout.green];
    d[2] = s[layout.blue];
    d[3] = layout.alpha < 0 ? 255 : s[layout.alpha];
  }
}

// The filter type byte, then every byte minus the same channel of the pixel to its left.
void sub_filter_row(const uint8_t* rgba, std::size_t row_bytes, uint8_t* out) {
  out[0] = kSubFilter;
  uint8_t* filtered = out + 1;
  const std::size_t head = std::min<std::size_t>(4, row_bytes);
  std::memcpy(filtered, rgba, head);
  for (std::size_t i = head; i < row_bytes; ++i) {
    filtered[i] = static_cast<uint8_t>(rgba[i] - rgba[i - 4]);
  }
}

// The filter type byte, then every byte minus the same byte of the row above (the row
// above the first one counts as zeros).
void up_filter_row(const uint8_t* rgba, const uint8_t* above, std::size_t row_bytes, uint8_t* out) {
  out[0] = kUpFilter;
  uint8_t* filtered = out + 1;
  if (!above) {
    std::memcpy(filtered, rgba, row_bytes);
    return;
  }
  for (std::size_t i = 0; i < row_bytes; ++i) {
    filtered[i] = static_cast<uint8_t>(rgba[i] - above[i]);
  }
}

bool same_layout(const PixelLayout& a, const PixelLayout& b) {
  return a.red == b.red && a.green == b.green && a.blue == b.blue &&
         (a.alpha < 0 ? b.alpha < 0 : a.alpha == b.alpha);
}

bool valid_layout(const PixelLayout& layout) {
  return layout.red < 4 && layout.green < 4 && layout.blue < 4 && layout.alpha < 4;
}

}  // namespace

struct PngEncoder::Impl {
  // State of one encoding thread, reused from picture to picture.
  struct Worker {
    z_stream stream{};
    bool initialised = false;
    Buffer rgba_rows[2];  // this row and the one above, in RGBA order
    Buffer batch;

    ~Worker() {
      if (initialised) deflateEnd(&stream);
    }
    bool begin(const PngOptions& options) {
      if (initialised) return deflateReset(&stream) == Z_OK;
      initialised = deflateInit2(&stream, options.level, Z_DEFLATED, -15, 8,
                                 options.rle ? Z_RLE : Z_DEFAULT_STRATEGY) == Z_OK;
      return initialised;
    }
  };

  // A run of rows and its raw deflate data.
  struct Stripe {
    uint32_t first_row = 0;
    uint32_t row_count = 0;
    Buffer deflated;
    std::size_t deflated_size = 0;
    std::size_t input_size = 0;
    uint32_t adler = 1;
    uint32_t crc = 0;  // of the IDAT chunk: type, data (the last one without the trailer)
  };

  PngOptions options;
  std::vector<std::unique_ptr<Worker>> workers;
  std::vector<std::unique_ptr<Stripe>> stripes;

  // Runs deflate until it has taken all input (and, for Z_FINISH, ended the stream),
  // growing the stripe's output buffer when it fills.
  static bool pump(Worker& worker, Stripe& stripe, int flush) {
    z_stream& stream = worker.stream;
    for (;;) {
      const int status = deflate(&stream, flush);
      if (status == Z_STREAM_ERROR) return false;
      const bool done = flush == Z_FINISH ? status == Z_STREAM_END
                                          : stream.avail_in == 0 && stream.avail_out != 0;
      if (done) return true;
      if (stream.avail_out != 0) return false;  // no progress with room left: give up
      const std::size_t used = stream.total_out;
      const std::size_t grown = stripe.deflated.capacity() * 2 + 4096;
      if (grown - used > std::numeric_limits<uInt>::max()) return false;
      stripe.deflated.reserve(grown, used);
      stream.next_out = stripe.deflated.data() + used;
      stream.avail_out = static_cast<uInt>(grown - used);
    }
  }

  bool deflate_stripe(Worker& worker, Stripe& stripe, const PixelView& image, bool first,
                      bool last) {
    if (!worker.begin(options)) return false;
    const std::size_t row_bytes = std::size_t{image.width} * 4;
    const std::size_t filtered_row = row_bytes + 1;
    stripe.input_size = filtered_row * stripe.row_count;

    const std::size_t bound = deflateBound(&worker.stream, stripe.input_size) + 64;
    if (bound > std::numeric_limits<uInt>::max()) return false;
    stripe.deflated.reserve(bound);
    z_stream& stream = worker.stream;
    stream.next_out = stripe.deflated.data();
    stream.avail_out = static_cast<uInt>(bound);

    const std::size_t batch_rows = std::max<std::size_t>(1, kBatchBytes / filtered_row);
    if (batch_rows * filtered_row > std::numeric_limits<uInt>::max()) return false;
    worker.batch.reserve(batch_rows * filtered_row);
    // RGBA sources are filtered in place; others are put in RGBA order row by row.
    const bool direct = same_layout(image.layout, kRgbaLayout);
    const bool bgrx = same_layout(image.layout, kBgrxLayout);
    auto rgba_of = [&](uint32_t row, int into) -> const uint8_t* {
      const uint8_t* source = image.pixels + image.stride * row;
      if (direct) return source;
      uint8_t* rgba = worker.rgba_rows[into].data();
      if (bgrx) {
        reorder_row<2, 1, 0, -1>(source, image.width, rgba);
      } else {
        reorder_row_any(source, image.width, image.layout, rgba);
      }
      return rgba;
    };
    if (!direct) {
      worker.rgba_rows[0].reserve(row_bytes);
      worker.rgba_rows[1].reserve(row_bytes);
    }
    const bool up = options.filter == PngFilter::Up;
    int slot = 0;
    // The row above the stripe belongs to the stripe before; the filter still uses it.
    const uint8_t* above =
        up && stripe.first_row > 0 ? rgba_of(stripe.first_row - 1, slot ^= 1) : nullptr;

    uint32_t adler = 1;
    uint32_t row = stripe.first_row;
    const uint32_t end = stripe.first_row + stripe.row_count;
    while (row < end) {
      const uint32_t rows = static_cast<uint32_t>(std::min<std::size_t>(batch_rows, end - row));
      uint8_t* out = worker.batch.data();
      for (uint32_t r = 0; r < rows; ++r, ++row, out += filtered_row) {
        const uint8_t* rgba = rgba_of(row, slot ^= 1);
        if (up) {
          up_filter_row(rgba, above, row_bytes, out);
          above = rgba;
        } else {
          sub_filter_row(rgba, row_bytes, out);
        }
      }
      const std::size_t size = std::size_t{rows} * filtered_row;
      adler = static_cast<uint32_t>(libdeflate_adler32(adler, worker.batch.data(), size));
      stream.next_in = worker.batch.data();
      stream.avail_in = static_cast<uInt>(size);
      if (!pump(worker, stripe, Z_NO_FLUSH)) return false;
    }
    stream.next_in = nullptr;
    stream.avail_in = 0;
    // Every stripe but the last ends on a byte boundary without the final-block bit, so
    // the next stripe's blocks simply follow it.
    if (!pump(worker, stripe, last ? Z_FINISH : Z_SYNC_FLUSH)) return false;
    stripe.deflated_size = stream.total_out;
    stripe.adler = adler;

    static constexpr uint8_t kIdat[4] = {'I', 'D', 'A', 'T'};
    uint32_t crc = libdeflate_crc32(0, kIdat, 4);
    if (first) {
      const auto header = zlib_header(options.level);
      crc = libdeflate_crc32(crc, header.data(), header.size());
    }
    stripe.crc = libdeflate_crc32(crc, stripe.deflated.data(), stripe.deflated_size);
    return true;
  }

  Result<PngBytes> encode(const PixelView& image) {
    if (!image.pixels || image.width == 0 || image.height == 0) {
      return make_error("png: empty image");
    }
    if (image.width > kMaxDimension || image.height > kMaxDimension ||
        image.width > (std::numeric_limits<std::size_t>::max() - 1) / 4 / 2) {
      return make_error("png: image too large");
    }
    if (!valid_layout(image.layout) || image.stride < std::size_t{image.width} * 4) {
      return make_error("png: bad pixel layout");
    }

    const std::size_t filtered_row = std::size_t{image.width} * 4 + 1;
    const std::size_t total = filtered_row * image.height;
    std::size_t count = std::clamp<std::size_t>((total + kStripeBytes - 1) / kStripeBytes, 1,
                                                std::min<std::size_t>(kMaxStripes, image.height));
    const uint32_t rows_per_stripe = static_cast<uint32_t>((image.height + count - 1) / count);
    count = (image.height + rows_per_stripe - 1) / rows_per_stripe;
    while (stripes.size() < count) stripes.push_back(std::make_unique<Stripe>());
    for (std::size_t i = 0; i < count; ++i) {
      stripes[i]->first_row = static_cast<uint32_t>(i * rows_per_stripe);
      stripes[i]->row_count =
          std::min<uint32_t>(rows_per_stripe, image.height - stripes[i]->first_row);
    }

    unsigned threads = options.threads ? options.threads : std::thread::hardware_concurrency();
    threads = std::clamp<unsigned>(threads, 1, kMaxThreads);
    const std::size_t worker_count = std::min<std::size_t>(threads, count);
    while (workers.size() < worker_count) workers.push_back(std::make_unique<Worker>());

    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    auto work = [&](Worker& worker) {
      try {
        for (std::size_t i = next.fetch_add(1); i < count; i = next.fetch_add(1)) {
          if (!deflate_stripe(worker, *stripes[i], image, i == 0, i + 1 == count)) {
            failed.store(true);
          }
        }
      } catch (...) {
        failed.store(true);
      }
    };
    std::vector<std::thread> helpers;
    for (std::size_t k = 1; k < worker_count; ++k) {
      try {
        helpers.emplace_back(work, std::ref(*workers[k]));
      } catch (...) {
        break;  // fewer threads: the calling thread takes the rest
      }
    }
    work(*workers[0]);
    for (auto& helper : helpers) helper.join();
    if (failed.load()) return make_error("png: compression failed");

    return assemble(image, count);
  }

  Result<PngBytes> assemble(const PixelView& image, std::size_t count) {
    const auto header = zlib_header(options.level);
    uint32_t adler = stripes[0]->adler;
    std::size_t size = sizeof(kSignature) + 25 + sizeof(kIend);
    for (std::size_t i = 0; i < count; ++i) {
      const Stripe& stripe = *stripes[i];
      if (i > 0) {
        adler = static_cast<uint32_t>(
            adler32_combine(adler, stripe.adler, static_cast<z_off_t>(stripe.input_size)));
      }
      const std::size_t length =
          stripe.deflated_size + (i == 0 ? header.size() : 0) + (i + 1 == count ? 4 : 0);
      if (length > kMaxChunkLength) return make_error("png: image too large");
      size += 12 + length;
    }

    PngBytes png = take_byte_buffer(size);
    uint8_t* out = png.data();
    std::memcpy(out, kSignature, sizeof(kSignature));
    out += sizeof(kSignature);

    uint8_t ihdr[17] = {'I', 'H', 'D', 'R'};
    put_u32_be(ihdr + 4, image.width);
    put_u32_be(ihdr + 8, image.height);
    ihdr[12] = 8;  // bit depth
    ihdr[13] = 6;  // colour type: RGBA
    ihdr[14] = ihdr[15] = ihdr[16] = 0;
    put_u32_be(out, 13);
    std::memcpy(out + 4, ihdr, sizeof(ihdr));
    put_u32_be(out + 4 + sizeof(ihdr), libdeflate_crc32(0, ihdr, sizeof(ihdr)));
    out += 25;

    // One IDAT chunk per stripe; the zlib header opens the first, the Adler-32 closes
    // the last.
    for (std::size_t i = 0; i < count; ++i) {
      const Stripe& stripe = *stripes[i];
      const bool first = i == 0;
      const bool last = i + 1 == count;
      const std::size_t length =
          stripe.deflated_size + (first ? header.size() : 0) + (last ? 4 : 0);
      put_u32_be(out, static_cast<uint32_t>(length));
      std::memcpy(out + 4, "IDAT", 4);
      out += 8;
      if (first) {
        std::memcpy(out, header.data(), header.size());
        out += header.size();
      }
      std::memcpy(out, stripe.deflated.data(), stripe.deflated_size);
      out += stripe.deflated_size;
      uint32_t crc = stripe.crc;
      if (last) {
        put_u32_be(out, adler);
        crc = libdeflate_crc32(crc, out, 4);
        out += 4;
      }
      put_u32_be(out, crc);
      out += 4;
    }
    std::memcpy(out, kIend, sizeof(kIend));
    return png;
  }
};

PngEncoder::PngEncoder(PngOptions options) : impl_(std::make_unique<Impl>()) {
  options.level = std::clamp(options.level, 1, 9);
  impl_->options = options;
}

PngEncoder::~PngEncoder() = default;

Result<PngBytes> PngEncoder::encode(const PixelView& image) {
  return impl_->encode(image);
}

Result<PngBytes> encode_png(const PixelView& image, PngOptions options) {
  PngEncoder encoder(options);
  return encoder.encode(image);
}

}  // namespace shell
