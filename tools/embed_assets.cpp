// Build step: turns the built pages folder and the configuration into a generated source
// (the asset table with its perfect hash, the Brotli contents, the policy hashes and the
// configuration constants).
//
//   embed_assets <pages-dir> <config-dir> <generated-dir>

#include <cstdio>
#include <filesystem>
#include <string>

#include "codegen.hpp"
#include "compress.hpp"
#include "config_input.hpp"
#include "page_collect.hpp"
#include "shell/pages/perfect_hash_builder.hpp"

namespace {

namespace fs = std::filesystem;

// Both paths are relative to the config folder given on the command line.
constexpr char kGrantFile[] = "capabilities/all-windows.json";
constexpr char kWindowIconFile[] = "icons/32x32.png";
constexpr uint32_t kWindowIconSize = 32;

// Configuration, grant and icon are read and checked before any page is read or compressed. The
// run then collects and compresses the pages, builds the perfect hash over the entry paths and
// writes the sources. The first error ends the run and is returned unchanged.
shell::Status run(const fs::path& pages_dir, const fs::path& config_dir, const fs::path& out_dir) {
  auto config = embed::read_app_config(config_dir);
  if (!config) return config.error();
  auto grant = embed::read_grant(config_dir / kGrantFile);
  if (!grant) return grant.error();
  auto icon = embed::read_png_rgba(config_dir / kWindowIconFile);
  if (!icon) return icon.error();
  if (icon.value().width != kWindowIconSize || icon.value().height != kWindowIconSize) {
    return shell::make_error((config_dir / kWindowIconFile).string() + ": expected 32 x 32 pixels");
  }

  auto pages = embed::collect_pages(pages_dir);
  if (!pages) return pages.error();
  if (auto compressed = embed::compress_contents(pages.value()); !compressed) return compressed;

  // keys follows the order of pages.entries, because GeneratorInput expects the table to be built
  // over the entries in that order.
  std::vector<std::string> keys;
  for (const auto& entry : pages.value().entries) keys.push_back(entry.path);
  const auto table = shell::perfect_hash::build_table(keys);
  // An empty result means build_table found no perfect hash for these keys.
  if (!table) return shell::make_error("no perfect hash found for the page paths");

  std::error_code error;
  fs::create_directories(out_dir, error);
  if (error) return shell::make_error(out_dir.string() + ": " + error.message());
  // input holds pointers into these local results, so it must not outlive this call.
  const embed::GeneratorInput input{&pages.value(), &*table, &config.value(), &grant.value(),
                                    &icon.value()};
  return embed::write_generated_sources(out_dir, input);
}

}  // namespace

int main(int argc, char** argv) {
  // Exit code 2 marks a usage error and 1 a failed build step.
  if (argc != 4) {
    std::fprintf(stderr, "usage: embed_assets <pages-dir> <config-dir> <generated-dir>\n");
    return 2;
  }
  if (auto done = run(argv[1], argv[2], argv[3]); !done) {
    std::fprintf(stderr, "embed_assets: %s\n", done.error_text().c_str());
    return 1;
  }
  return 0;
}
