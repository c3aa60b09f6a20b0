/*
 * Checks how page file names become routes. Also checks that build_app_context carries the
 * generated configuration into the context: identity, bundle icons, the main window with desktop
 * defaults for unset attributes, the security policy, the window icon, the page assets and the
 * permission grant.
 */
#include "host/app_context.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string_view>

#include "support/page_assets_fixture.hpp"

namespace {

TEST(AppContext, RouteOfAPage) {
  const struct {
    std::string_view page;
    std::string_view route;
  } cases[] = {
      {"index.html", "/"},
      {"capture/index.html", "/capture/"},
      {"about.html", "/about.html"},
      {"notindex.html", "/notindex.html"},
  };
  // Only a file named exactly index.html stands for its directory. "capture/index.html" becomes
  // "/capture/", while "notindex.html" keeps its whole name after a leading slash.
  for (const auto& c : cases) EXPECT_EQ(host::route_for_page(c.page), c.route) << c.page;
}

TEST(AppContext, BuiltFromTheConfigurationAndThePages) {
  static constexpr std::string_view kIcons[] = {"icons/32x32.png", "icons/icon.ico"};
  static constexpr std::string_view kWindows[] = {"main", "capture"};
  static constexpr std::string_view kAllowed[] = {"window.show", "dialog.open"};
  static const std::array<uint8_t, 16> kPixels = {1, 2,  3,  4,  5,  6,  7,  8,
                                                  9, 10, 11, 12, 13, 14, 15, 16};
  // The icon entry is 2 by 2 pixels, and 2 × 2 × 4 bytes of RGBA gives the 16 bytes of kPixels.
  const shell::GeneratedConfig config{
      "product",
      "1.2.3",
      "org.example.product",
      "../out",
      "http://localhost:1234",
      kIcons,
      {"main", "index.html", "Title", 1350, 900, false},
      "default-src 'self'",
      "pkg",
      "1.2.3",
      "Someone",
      "Does things",
      {2, 2, kPixels},
      {"all-windows", kWindows, kAllowed},
  };
  fixture::PageAssetsFixture pages(std::vector<fixture::File>{{"index.html", "<!doctype html>"}});

  const host::AppContext context = host::build_app_context(pages.assets(), config);

  EXPECT_EQ(context.identity.product_name, "product");
  EXPECT_EQ(context.identity.version, "1.2.3");
  EXPECT_EQ(context.identity.identifier, "org.example.product");
  EXPECT_EQ(context.build.bundle_icons,
            (std::vector<std::string>{"icons/32x32.png", "icons/icon.ico"}));

  const shell::WindowAttributes& window = context.main_window;
  EXPECT_EQ(window.label, "main");
  // The main window names its page as index.html, which becomes "/" by the same mapping as the
  // first test.
  EXPECT_EQ(window.route, "/");
  EXPECT_EQ(window.title, "Title");
  EXPECT_EQ(window.width, 1350);
  EXPECT_EQ(window.height, 900);
  EXPECT_FALSE(window.native_file_drop);
  // Everything the configuration does not set is an ordinary desktop window.
  EXPECT_TRUE(window.visible);
  EXPECT_TRUE(window.resizable);
  EXPECT_TRUE(window.decorations);
  EXPECT_TRUE(window.shadow);
  EXPECT_TRUE(window.focused);
  EXPECT_FALSE(window.transparent);
  EXPECT_FALSE(window.always_on_top);
  EXPECT_FALSE(window.fullscreen);
  EXPECT_FALSE(window.skip_taskbar);

  EXPECT_EQ(context.content_security_policy, "default-src 'self'");
  EXPECT_EQ(context.package.author, "Someone");
  EXPECT_EQ(context.default_window_icon.width, 2u);
  EXPECT_EQ(context.default_window_icon.rgba, std::vector<uint8_t>(kPixels.begin(), kPixels.end()));
  // The context keeps the address of the fixture's PageAssets, not a copy, so pages must outlive
  // context.
  EXPECT_EQ(context.assets, &pages.assets());
  // Despite the grant's "all-windows" label, only the windows listed in kWindows get the allowed
  // operations. "capture" is one of them and "floating" is not.
  EXPECT_TRUE(shell::is_operation_allowed(context.grant, "capture", "dialog.open"));
  EXPECT_FALSE(shell::is_operation_allowed(context.grant, "floating", "dialog.open"));
}

}  // namespace
