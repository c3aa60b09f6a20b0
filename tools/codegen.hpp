#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "config_input.hpp"
#include "page_collect.hpp"
#include "shell/pages/perfect_hash_builder.hpp"
#include "shell/result.hpp"

namespace embed {

struct GeneratorInput {
  const PageCollection* pages = nullptr;              // compressed
  const shell::perfect_hash::Table* table = nullptr;  // over pages->entries, in order
  const AppConfigInput* config = nullptr;
  const GrantInput* grant = nullptr;
  const IconInput* icon = nullptr;
};

// A C++ string_view literal holding exactly `text` (any bytes).
std::string cpp_string_literal(std::string_view text);

// Writes <dir>/page_blobs/<n>.br, <dir>/page_assets.S (which .incbin's them) and
// <dir>/page_assets.cpp (the table, the hashes and the configuration).
shell::Status write_generated_sources(const std::filesystem::path& dir,
                                      const GeneratorInput& input);

}  // namespace embed
