/*
 * Assembles the app's fixed context from the build-time configuration. Text and lists viewed in
 * the configuration are copied into owned strings and vectors, and the main window's page becomes
 * a route. Only the pages are kept by pointer, so the assets must outlive the context.
 */
#include "app_context.hpp"

namespace host {
namespace {

std::vector<std::string> to_strings(std::span<const std::string_view> values) {
  return {values.begin(), values.end()};
}

}  // namespace

std::string route_for_page(std::string_view page) {
  constexpr std::string_view kIndex = "index.html";
  // Only a whole "index.html" component is cut: "capture/index.html" gives "/capture/".
  // "myindex.html" gives "/myindex.html", because the byte before the suffix is 'y' and not '/'.
  if (page.ends_with(kIndex) &&
      (page.size() == kIndex.size() || page[page.size() - kIndex.size() - 1] == '/')) {
    page.remove_suffix(kIndex.size());
  }
  return "/" + std::string(page);
}

AppContext build_app_context(const shell::PageAssets& assets,
                             const shell::GeneratedConfig& config) {
  AppContext context;
  context.identity = {std::string(config.product_name), std::string(config.version),
                      std::string(config.identifier)};
  context.build = {std::string(config.pages_dir), std::string(config.dev_url),
                   to_strings(config.bundle_icons)};

  const auto& window = config.main_window;
  context.main_window.label = window.label;
  context.main_window.route = route_for_page(window.page);
  context.main_window.title = std::string(window.title);
  context.main_window.width = window.width;
  context.main_window.height = window.height;
  context.main_window.native_file_drop = window.native_file_drop;

  context.content_security_policy = config.content_security_policy;
  context.package = {std::string(config.package_name), std::string(config.package_version),
                     std::string(config.package_author), std::string(config.package_description)};
  context.default_window_icon = {
      config.default_window_icon.width,
      config.default_window_icon.height,
      {config.default_window_icon.rgba.begin(), config.default_window_icon.rgba.end()}};
  context.assets = &assets;
  context.grant = {std::string(config.grant.identifier), to_strings(config.grant.windows),
                   to_strings(config.grant.allowed)};
  return context;
}

}  // namespace host
