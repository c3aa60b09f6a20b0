#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "shell/generated_config.hpp"
#include "shell/page_assets.hpp"
#include "shell/permissions.hpp"
#include "shell/window.hpp"

namespace host {

struct AppIdentity {
  std::string product_name;
  std::string version;
  std::string identifier;
};

// Where the build took its inputs from; kept for the record, not read at run time.
struct BuildInputs {
  std::string pages_dir;
  std::string dev_url;
  std::vector<std::string> bundle_icons;
};

struct PackageInfo {
  std::string name;
  std::string version;
  std::string author;
  std::string description;
};

struct WindowIcon {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint8_t> rgba;  // 8-bit RGBA, rows top first
};

// Everything the desktop framework is built with: fixed at build time.
struct AppContext {
  AppIdentity identity;
  BuildInputs build;
  shell::WindowAttributes main_window;
  std::string content_security_policy;
  PackageInfo package;
  WindowIcon default_window_icon;
  const shell::PageAssets* assets = nullptr;
  shell::PermissionGrant grant;
};

// The route that shows an asset page: "index.html" -> "/", "capture/index.html" ->
// "/capture/", "about.html" -> "/about.html".
std::string route_for_page(std::string_view page);

// The context made of a configuration and the pages. Cannot fail.
AppContext build_app_context(const shell::PageAssets& assets, const shell::GeneratedConfig& config);

// The context of this executable: its embedded configuration and the given pages.
AppContext build_app_context(const shell::PageAssets& assets);

// Body of the thread that builds the context at start-up.
AppContext context_thread_body(const shell::PageAssets& assets);

}  // namespace host
