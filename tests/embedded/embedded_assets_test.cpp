// The asset embedder's output for tests/fixtures/pages and the real config/, compiled
// into this test: the table, the contents, the hashes and the generated context.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "host/app_context.hpp"
#include "shell/generated_config.hpp"
#include "shell/page_assets.hpp"
#include "shell/pages/page_server.hpp"

namespace {

namespace fs = std::filesystem;

// The configured page policy: served pages are expected to keep every directive of it, with
// script-src extended (see the test of script hashes).
constexpr std::string_view kPolicy =
    "default-src 'self'; img-src 'self' data:; style-src 'self' 'unsafe-inline'; script-src "
    "'self' 'unsafe-inline'; object-src 'none'; base-uri 'self'; frame-src 'none'";

// Computed independently: openssl dgst -sha256 -binary <file> | base64.
constexpr std::string_view kAppScriptHash = "'sha256-18U8yEFQKUffcICA8Z072AZj7xbX+xvH8ZhXsxBbdqU='";
constexpr std::string_view kCaptureScriptHash =
    "'sha256-LAO0pztgPRUdpda3QWknbe0iqqJYb8p+Bu4nvcbac4w='";
// The inline script of index.html: window.__fixtureBoot = "main";
constexpr std::string_view kMainInlineHash =
    "'sha256-Swv1ZCnKNiIVb6JvDyOGlF6FIE2styJLVGYXtS1VwA8='";

// Reads the file as raw bytes so it compares exactly with the decompressed asset; a file that
// cannot be opened gives an empty string.
std::string read_file(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Lists every regular file under the fixture root relative to it, with forward slashes so the
// paths match the table's keys; the order is the directory iterator's and is not relied on.
std::vector<std::string> fixture_paths() {
  std::vector<std::string> paths;
  const fs::path root = LUMACREST_FIXTURE_PAGES;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file())
      paths.push_back(entry.path().lexically_relative(root).generic_string());
  }
  return paths;
}

// The placeholder texts turn a missing or undecodable asset into a readable mismatch in the
// comparison rather than a crash.
std::string served_text(std::string_view path) {
  const shell::Asset* asset = shell::embedded_page_assets().find(path);
  if (!asset) return "<missing>";
  return shell::decompress_asset(*asset).value_or("<damaged>");
}

TEST(EmbeddedAssets, EveryFileRoundTripsAndTheNotFoundPageHasItsAliases) {
  const auto& assets = shell::embedded_page_assets();
  const auto paths = fixture_paths();
  ASSERT_EQ(paths.size(), 8u);
  // The 8 fixture files plus the two aliases of the not-found page give 10 entries.
  EXPECT_EQ(assets.table.size(), paths.size() + 2);
  for (const auto& path : paths) {
    EXPECT_EQ(served_text(path), read_file(fs::path(LUMACREST_FIXTURE_PAGES) / path)) << path;
  }
  const shell::Asset* not_found = assets.find("404.html");
  ASSERT_NE(not_found, nullptr);
  for (std::string_view alias : {"404/index.html", "_not-found/index.html"}) {
    const shell::Asset* asset = assets.find(alias);
    ASSERT_NE(asset, nullptr) << alias;
    EXPECT_EQ(asset->compressed, not_found->compressed) << alias << " shares the page's bytes";
  }
  // Identical files are stored once.
  EXPECT_EQ(assets.find("media/favicon.ico")->compressed, assets.find("favicon.ico")->compressed);
  // Counting distinct byte pointers: 10 entries, less 2 aliases sharing 404.html's bytes, less 1
  // favicon copy, gives 7.
  std::set<const unsigned char*> distinct;
  for (const auto& asset : assets.table) distinct.insert(asset.compressed);
  EXPECT_EQ(distinct.size(), 7u);
  // A path that was never embedded gives no asset rather than the not-found page.
  EXPECT_EQ(assets.find("assets/missing.js"), nullptr);
}

TEST(EmbeddedAssets, ScriptHashesAndThePagePolicy) {
  const auto& assets = shell::embedded_page_assets();
  // The common hashes come in this order: the app script's, then the capture script's.
  EXPECT_EQ(std::vector<std::string_view>(assets.common_script_hashes.begin(),
                                          assets.common_script_hashes.end()),
            (std::vector<std::string_view>{kAppScriptHash, kCaptureScriptHash}));
  ASSERT_NE(assets.find("index.html"), nullptr);
  ASSERT_NE(assets.find("capture/index.html"), nullptr);
  // Inline hashes belong to a page: index.html has one, capture/index.html has none.
  const auto main_hashes = assets.find("index.html")->inline_script_hashes;
  EXPECT_EQ(std::vector<std::string_view>(main_hashes.begin(), main_hashes.end()),
            (std::vector<std::string_view>{kMainInlineHash}));
  EXPECT_TRUE(assets.find("capture/index.html")->inline_script_hashes.empty());

  // The generator's nonce is fixed to "n0" so the served text can be compared literally.
  const auto main = shell::serve_page_asset(assets, "/", kPolicy, [] { return "n0"; });
  ASSERT_TRUE(main.content_security_policy.has_value());
  // script-src gains 'wasm-unsafe-eval', both common hashes and then the page's own inline hash;
  // every other directive is unchanged.
  EXPECT_EQ(*main.content_security_policy,
            "default-src 'self'; img-src 'self' data:; style-src 'self' 'unsafe-inline'; "
            "script-src 'self' 'unsafe-inline' 'wasm-unsafe-eval' " +
                std::string(kAppScriptHash) + " " + std::string(kCaptureScriptHash) + " " +
                std::string(kMainInlineHash) +
                "; object-src 'none'; base-uri 'self'; frame-src 'none'");

  // The capture page gets a nonce-tagged style for a transparent background.
  const auto capture = shell::serve_page_asset(assets, "/capture", kPolicy, [] { return "n0"; });
  EXPECT_NE(capture.body.find("<style nonce=\"n0\">html,body{background:transparent}</style>"),
            std::string::npos);
  // The nonce follows a directive ending in 'unsafe-inline' directly before a semicolon, which in
  // the expected policy can only be style-src, since script-src carries hashes after it.
  EXPECT_NE(capture.content_security_policy->find("'unsafe-inline' 'nonce-n0';"),
            std::string::npos);
  // With no nonce generator, the /404 route serves the file's bytes untouched.
  EXPECT_EQ(shell::serve_page_asset(assets, "/404", kPolicy, {}).body,
            read_file(fs::path(LUMACREST_FIXTURE_PAGES) / "404.html"));
}

TEST(EmbeddedContext, CarriesTheConfiguration) {
  const host::AppContext context = host::context_thread_body(shell::embedded_page_assets());
  EXPECT_EQ(context.identity.product_name, "lumacrest");
  EXPECT_EQ(context.identity.version, "0.1.0");
  EXPECT_EQ(context.identity.identifier, "com.lumacrest.app");
  EXPECT_EQ(context.package.name, "lumacrest");
  EXPECT_EQ(context.package.version, "0.1.0");
  EXPECT_FALSE(context.package.author.empty());
  EXPECT_FALSE(context.package.description.empty());
  EXPECT_EQ(context.build.pages_dir, "../out");
  EXPECT_EQ(
      context.build.bundle_icons,
      (std::vector<std::string>{"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                                "icons/icon.icns", "icons/icon.ico"}));

  EXPECT_EQ(context.main_window.label, "main");
  EXPECT_EQ(context.main_window.route, "/");
  EXPECT_EQ(context.main_window.title, "lumacrest");
  EXPECT_EQ(context.main_window.width, 1350);
  EXPECT_EQ(context.main_window.height, 900);
  EXPECT_FALSE(context.main_window.native_file_drop);

  EXPECT_EQ(context.content_security_policy, kPolicy);
  // Pinning the length also catches stray whitespace that a change to the config might add.
  EXPECT_EQ(context.content_security_policy.size(), 163u);
  EXPECT_EQ(context.assets, &shell::embedded_page_assets());

  const auto& icon = context.default_window_icon;
  EXPECT_EQ(icon.width, 32u);
  EXPECT_EQ(icon.height, 32u);
  // 32 by 32 pixels at 4 bytes each is 4096 bytes.
  ASSERT_EQ(icon.rgba.size(), 4096u);
  // Byte 3 is the alpha of the top-left pixel.
  EXPECT_EQ(icon.rgba[3], 0) << "the tile's rounded corner is transparent";
  // Pixel (16, 16) starts at (16·32 + 16)·4 = 2112; byte 2115 is its alpha.
  const std::size_t centre = (16 * 32 + 16) * 4;
  EXPECT_EQ(icon.rgba[centre + 3], 255) << "the lens is opaque";
}

TEST(EmbeddedContext, GrantAllowsTheFrameworkOperationsOfEveryWindowAndNoHotkeys) {
  const host::AppContext context = host::build_app_context(shell::embedded_page_assets());
  const auto& grant = context.grant;
  EXPECT_EQ(grant.identifier, "all-windows");
  EXPECT_EQ(std::set<std::string>(grant.windows.begin(), grant.windows.end()),
            (std::set<std::string>{"main", "capture", "floating"}));
  EXPECT_EQ(grant.allowed.size(), 120u);
  // 120 entries and 120 distinct values: the grant lists no operation twice.
  EXPECT_EQ(std::set<std::string>(grant.allowed.begin(), grant.allowed.end()).size(), 120u);

  // Each of the three windows named in the grant must reach these operations and none of the ones
  // checked below.
  for (std::string_view window : {"main", "capture", "floating"}) {
    for (std::string_view operation :
         {"window.list", "window.show", "window.hide", "window.focus", "window.unminimize",
          "window.set_position", "window.is_minimized", "window.is_visible",
          "window.start_dragging", "event.listen", "event.unlisten", "event.emit", "event.emit_to",
          "dialog.open", "dialog.save", "dialog.message"}) {
      EXPECT_TRUE(shell::is_operation_allowed(grant, window, operation))
          << window << " " << operation;
    }
    for (std::string_view operation : {"window.set_title", "window.destroy", "window.set_min_size",
                                       "window.set_decorations", "global-shortcut.register"}) {
      EXPECT_FALSE(shell::is_operation_allowed(grant, window, operation))
          << window << " " << operation;
    }
  }
  // A label missing from the grant's windows is refused even an operation the grant allows.
  EXPECT_FALSE(shell::is_operation_allowed(grant, "other", "window.show"));
  // Beyond the refused register call, no global-shortcut operation appears in the grant at all.
  EXPECT_TRUE(std::ranges::none_of(grant.allowed, [](const std::string& operation) {
    return operation.starts_with("global-shortcut.");
  }));
}

}  // namespace
