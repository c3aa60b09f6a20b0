#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "shell/result.hpp"

namespace embed {

struct WindowInput {
  std::string label;
  std::string page;
  std::string title;
  double width = 0;
  double height = 0;
  bool native_file_drop = true;
};

struct AppConfigInput {
  std::string product_name;
  std::string version;
  std::string identifier;
  std::string pages_dir;
  std::string dev_url;
  std::vector<std::string> bundle_icons;
  WindowInput main_window;
  std::string content_security_policy;
  std::string package_name;
  std::string package_version;
  std::string package_author;
  std::string package_description;
};

struct GrantInput {
  std::string identifier;
  std::vector<std::string> windows;
  std::vector<std::string> allowed;
};

struct IconInput {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint8_t> rgba;
};

// <config>/app.json; every bundle icon it names must exist.
shell::Result<AppConfigInput> read_app_config(const std::filesystem::path& config_dir);

// A grant file: {"identifier", "windows": [...], "allow": [{"kind", "operations": [...]}]}.
// Operations must be "<extension>.<operation>" and appear once.
shell::Result<GrantInput> read_grant(const std::filesystem::path& file);

// A PNG file as 8-bit RGBA rows, top first.
shell::Result<IconInput> read_png_rgba(const std::filesystem::path& file);

}  // namespace embed
