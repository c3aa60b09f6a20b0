/*
 * Builds a shell::PageAssets over a few in-memory files laid out as the build step lays them out.
 * Each file's content is Brotli-compressed, the paths go to build_table, and each file's Asset is
 * stored at the slot the table gives its path. The Asset entries hold pointers into buffers the
 * fixture owns, so the fixture must outlive anything that uses assets(). Copying is deleted
 * because a copy's Assets would still point into the original's compressed strings.
 */
#pragma once

// A hand-made asset table for tests: the files are Brotli-compressed and put behind a
// perfect hash exactly as the build step does, without any generated source.

#include <brotli/encode.h>

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "shell/page_assets.hpp"
#include "shell/pages/perfect_hash_builder.hpp"

namespace fixture {

struct File {
  std::string path;
  std::string content;
  std::vector<std::string> inline_script_hashes = {};
};

inline std::string brotli(std::string_view bytes) {
  // The buffer starts at the encoder's worst-case size for this input plus 16 bytes. size goes in
  // as the room available and comes back as the number of bytes written, which the resize below
  // keeps.
  std::string out(BrotliEncoderMaxCompressedSize(bytes.size()) + 16, '\0');
  std::size_t size = out.size();
  // The call uses quality 5, the default window and generic mode. A false return throws rather
  // than leaving an empty stream behind.
  if (!BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, bytes.size(),
                             reinterpret_cast<const uint8_t*>(bytes.data()), &size,
                             reinterpret_cast<uint8_t*>(out.data()))) {
    throw std::runtime_error("brotli compression failed");
  }
  out.resize(size);
  return out;
}

class PageAssetsFixture {
 public:
  explicit PageAssetsFixture(std::vector<File> files, std::vector<std::string> common_hashes = {})
      : files_(std::move(files)), common_hashes_(std::move(common_hashes)) {
    std::vector<std::string> keys;
    for (const auto& file : files_) {
      keys.push_back(file.path);
      compressed_.push_back(brotli(file.content));
      hash_views_.emplace_back(file.inline_script_hashes.begin(), file.inline_script_hashes.end());
    }
    auto table = shell::perfect_hash::build_table(keys);
    if (!table) throw std::runtime_error("no perfect hash for the fixture paths");
    displacements_ = table->displacements;
    table_.resize(files_.size());
    for (std::size_t i = 0; i < files_.size(); ++i) {
      // Pointers into compressed_ are taken only here, after the loop, because push_back above may
      // reallocate and move those strings.
      table_[table->slots[i]] = shell::Asset{
          files_[i].path, reinterpret_cast<const unsigned char*>(compressed_[i].data()),
          compressed_[i].size(), files_[i].content.size(), hash_views_[i]};
    }
    common_views_.assign(common_hashes_.begin(), common_hashes_.end());
    assets_ = shell::PageAssets{table_, displacements_, table->seed, common_views_};
  }
  PageAssetsFixture(const PageAssetsFixture&) = delete;
  PageAssetsFixture& operator=(const PageAssetsFixture&) = delete;

  const shell::PageAssets& assets() const { return assets_; }

  // Cuts the stored stream of one file short: it then fails to decompress.
  void truncate(std::string_view path) {
    for (auto& asset : table_) {
      // Halving the stored length, for example from 40 bytes to 20, leaves a stream that ends
      // early. Every entry with that path is cut.
      if (asset.path == path) asset.compressed_size /= 2;
    }
  }

 private:
  std::vector<File> files_;
  std::vector<std::string> common_hashes_;
  std::vector<std::string> compressed_;
  std::vector<std::vector<std::string_view>> hash_views_;
  std::vector<std::string_view> common_views_;
  std::vector<shell::Asset> table_;
  std::vector<uint32_t> displacements_;
  shell::PageAssets assets_;
};

}  // namespace fixture
