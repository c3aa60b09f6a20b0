#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace shell {

// The application configuration as the asset embedder wrote it into the executable:
// constant data, no start-up work.
struct GeneratedWindow {
  std::string_view label;
  std::string_view page;  // asset path of the window's page: "index.html"
  std::string_view title;
  double width = 0;  // logical pixels, inner size
  double height = 0;
  bool native_file_drop = true;
};

struct GeneratedIcon {
  uint32_t width = 0;
  uint32_t height = 0;
  std::span<const uint8_t> rgba;  // 8-bit RGBA, rows top first
};

struct GeneratedGrant {
  std::string_view identifier;
  std::span<const std::string_view> windows;  // window label patterns
  std::span<const std::string_view> allowed;  // "<extension>.<operation>"
};

struct GeneratedConfig {
  std::string_view product_name;
  std::string_view version;
  std::string_view identifier;
  std::string_view pages_dir;  // relative to the configuration folder
  std::string_view dev_url;    // development builds only
  std::span<const std::string_view> bundle_icons;
  GeneratedWindow main_window;
  std::string_view content_security_policy;
  std::string_view package_name;
  std::string_view package_version;
  std::string_view package_author;
  std::string_view package_description;
  GeneratedIcon default_window_icon;
  GeneratedGrant grant;
};

// Defined by the generated source, next to embedded_page_assets().
const GeneratedConfig& embedded_config();

}  // namespace shell
