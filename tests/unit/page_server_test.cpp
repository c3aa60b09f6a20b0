/*
 * Tests the page server over asset sets built by fixture::PageAssetsFixture: how a request path
 * resolves to an asset, and what status, content type, body and Content-Security-Policy a served
 * asset gets. The helpers underneath are tested on their own: content typing by name and then by
 * sniffed bytes, picture signatures, lossy percent decoding, request-to-key mapping, and extending
 * one policy directive. The fixture tests share PageServerTest, whose serve() hands
 * serve_page_asset a counting nonce generator. The count it leaves in nonces_ tells how many
 * nonces a response drew. The other tests pass an empty generator and serve no page that would
 * draw a nonce.
 */
#include "shell/pages/page_server.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "shell/pages/content_security_policy.hpp"
#include "shell/pages/content_type.hpp"
#include "shell/pages/request_path.hpp"
#include "support/page_assets_fixture.hpp"

namespace {

// Base policy given to every serve call. The expected policies below are this text with only
// script-src and style-src grown. Its length is pinned at 163 by the last test, so an edit here
// shows up there too.
constexpr std::string_view kPolicy =
    "default-src 'self'; img-src 'self' data:; style-src 'self' 'unsafe-inline'; script-src "
    "'self' 'unsafe-inline'; object-src 'none'; base-uri 'self'; frame-src 'none'";

// Has inline and external scripts but no style element, so serving it must add script hashes and
// draw no nonce.
const std::string kMainPage =
    "<!doctype html><html><head><script src=\"/assets/app.js\"></script>"
    "<script>boot()</script></head><body>main</body></html>";
// Two style elements, one written in upper case with an attribute, so nonce insertion must be
// case-blind and must keep the attribute after the nonce.
const std::string kCapturePage =
    "<!doctype html><html><head><style>html,body{background:transparent}</style>"
    "<STYLE media=\"print\">body{color:red}</STYLE></head><body>capture</body></html>";
// One body shared by the three not-found aliases below, each stored under its own path.
const std::string kNotFoundPage =
    "<!doctype html><html><head><style>body{margin:0}</style></head><body>404</body></html>";

// Each entry gives a path and content. The optional third field on index.html adds 'sha256-page',
// which appears only in that page's policy, after the set-wide hashes. The accented and U+FFFD
// names serve the percent-decoding lookups. LICENSE has no extension and begins with a doctype, so
// its type must come from sniffing.
std::vector<fixture::File> fixture_files() {
  return {
      {"index.html", kMainPage, {"'sha256-page'"}},
      {"capture/index.html", kCapturePage},
      {"floating/index.html", "<!doctype html><title>floating</title>"},
      {"404.html", kNotFoundPage},
      {"404/index.html", kNotFoundPage},
      {"_not-found/index.html", kNotFoundPage},
      {"assets/app.js", "console.log(1)"},
      {"assets/site.css", "body{}"},
      {"assets/font.woff2", "wOF2 fake font"},
      {"caf\xC3\xA9.txt", "accented name"},
      {"a\xEF\xBF\xBD.txt", "replacement in the name"},
      {"docs/guide.html", "<!doctype html><p>guide"},
      {"LICENSE", "<!DOCTYPE html><p>sniffed as a page"},
  };
}

class PageServerTest : public ::testing::Test {
 protected:
  // The second argument gives hashes for the whole set. The expected policies list them in every
  // page's script-src, ahead of any page's own hash.
  PageServerTest() : pages_(fixture_files(), {"'sha256-one'", "'sha256-two'"}) {}

  // The generator returns "n1", "n2", ... and raises nonces_ on each call, so tests can predict
  // the attribute text and count the draws.
  shell::ServedAsset serve(std::string_view path) {
    return shell::serve_page_asset(pages_.assets(), path, kPolicy,
                                   [this] { return "n" + std::to_string(++nonces_); });
  }

  fixture::PageAssetsFixture pages_;
  int nonces_ = 0;
};

// Traced by the cases: the query and fragment are cut off, then one leading and one trailing
// slash, and the rest is percent-decoded. The key is tried as is, then as <key>.html, then as
// <key>/index.html, which is why "/404" picks 404.html over 404/index.html. No match falls back to
// index.html. "//capture" gives the key "/capture" and "/../index.html" gives "../index.html";
// neither key is a stored path, so both fall back.
TEST_F(PageServerTest, RequestPathsResolveByTheLookupRules) {
  const struct {
    std::string_view request;
    std::string_view asset;
  } cases[] = {
      {"/", "index.html"},
      {"", "index.html"},
      {"/index.html", "index.html"},
      {"/capture", "capture/index.html"},
      {"/capture/", "capture/index.html"},
      {"/capture/index.html", "capture/index.html"},
      {"/capture?from=tray#top", "capture/index.html"},
      {"/capture/?x=1", "capture/index.html"},
      {"/floating", "floating/index.html"},
      {"/404", "404.html"},
      {"/404.html", "404.html"},
      {"/_not-found", "_not-found/index.html"},
      {"/docs/guide", "docs/guide.html"},
      {"/assets/app.js?v=3", "assets/app.js"},
      {"/%63apture", "capture/index.html"},
      {"/caf%C3%A9.txt", "caf\xC3\xA9.txt"},
      {"/caf%c3%a9.txt", "caf\xC3\xA9.txt"},
      // An ill-formed byte becomes U+FFFD before the lookup.
      {"/a%FF.txt", "a\xEF\xBF\xBD.txt"},
      // Anything that matches nothing gets the main page, never the not-found page.
      {"/no/such/page", "index.html"},
      {"/assets/missing.js", "index.html"},
      {"/capture//", "index.html"},
      {"//capture", "index.html"},
      {"/../index.html", "index.html"},
  };
  for (const auto& c : cases) {
    const shell::Asset* asset = shell::resolve_page_asset(pages_.assets(), c.request);
    // With index.html present, resolution always yields some asset, so a null here is itself a
    // failure.
    ASSERT_NE(asset, nullptr) << c.request;
    EXPECT_EQ(asset->path, c.asset) << c.request;
  }
}

// Each non-page asset comes back with status 200 and its stored bytes, typed by its name. LICENSE
// is typed by its content because its name has no extension.
TEST_F(PageServerTest, AnswersDecompressedContentWithItsType) {
  const struct {
    std::string_view request;
    std::string_view content_type;
    std::string_view body;
  } cases[] = {
      {"/assets/app.js", "text/javascript; charset=utf-8", "console.log(1)"},
      {"/assets/site.css", "text/css; charset=utf-8", "body{}"},
      {"/assets/font.woff2", "font/woff2", "wOF2 fake font"},
      {"/LICENSE", "text/html; charset=utf-8", "<!DOCTYPE html><p>sniffed as a page"},
      {"/floating", "text/html; charset=utf-8", "<!doctype html><title>floating</title>"},
  };
  for (const auto& c : cases) {
    const auto served = serve(c.request);
    EXPECT_EQ(served.status, 200) << c.request;
    EXPECT_EQ(served.content_type, c.content_type) << c.request;
    EXPECT_EQ(served.body, c.body) << c.request;
  }
  // Only HTML pages carry a policy; a script response leaves it empty.
  EXPECT_FALSE(serve("/assets/app.js").content_security_policy.has_value());
}

// The main page body is served unchanged. Its script-src gains 'wasm-unsafe-eval', then the set
// hashes, then the page's own hash, in that order. style-src stays as given because there is no
// inline style to cover.
TEST_F(PageServerTest, PagePolicyAddsScriptHashesAndLeavesStylesAloneWithoutInlineStyles) {
  const auto served = serve("/");
  ASSERT_EQ(served.status, 200);
  EXPECT_EQ(served.body, kMainPage);
  ASSERT_TRUE(served.content_security_policy.has_value());
  EXPECT_EQ(*served.content_security_policy,
            "default-src 'self'; img-src 'self' data:; style-src 'self' 'unsafe-inline'; "
            "script-src 'self' 'unsafe-inline' 'wasm-unsafe-eval' 'sha256-one' 'sha256-two' "
            "'sha256-page'; "
            "object-src 'none'; base-uri 'self'; frame-src 'none'");
  EXPECT_EQ(nonces_, 0) << "a page without inline styles needs no nonce";
}

// Serving the same page twice shows that one response draws one nonce and uses it on every style
// element. The next response draws a new one.
TEST_F(PageServerTest, EachInlineStyleGetsTheResponsesFreshNonce) {
  const auto first = serve("/capture");
  const auto second = serve("/capture");
  // The attribute goes right after the tag name, whatever its case, so the upper-case STYLE keeps
  // its media attribute after the nonce.
  EXPECT_EQ(first.body,
            "<!doctype html><html><head><style nonce=\"n1\">html,body{background:transparent}"
            "</style><STYLE nonce=\"n1\" media=\"print\">body{color:red}</STYLE></head>"
            "<body>capture</body></html>");
  ASSERT_TRUE(first.content_security_policy.has_value());
  // style-src gets 'nonce-n1' after its own sources. script-src gets the set hashes but not
  // 'sha256-page', which belongs to index.html only.
  EXPECT_EQ(
      *first.content_security_policy,
      "default-src 'self'; img-src 'self' data:; style-src 'self' 'unsafe-inline' "
      "'nonce-n1'; script-src 'self' 'unsafe-inline' 'wasm-unsafe-eval' 'sha256-one' 'sha256-two'; "
      "object-src 'none'; base-uri 'self'; frame-src 'none'");
  // The second response carries n2 in both places and drops n1, so no nonce is carried across
  // responses.
  EXPECT_NE(second.body.find("nonce=\"n2\""), std::string::npos);
  EXPECT_NE(second.content_security_policy->find("'nonce-n2'"), std::string::npos);
  EXPECT_EQ(second.content_security_policy->find("'nonce-n1'"), std::string::npos);
  EXPECT_EQ(nonces_, 2);

  // The not-found page's aliases carry one content and get the same treatment.
  for (std::string_view path : {"/404", "/404/index.html", "/_not-found/index.html"}) {
    // Each alias is a separate asset with the same inline style, so each draws its own nonce.
    const auto page = serve(path);
    EXPECT_NE(page.body.find("<style nonce=\"n"), std::string::npos) << path;
    EXPECT_NE(page.content_security_policy->find("'nonce-n"), std::string::npos) << path;
  }
}

// This nonce contains a double quote. The server leaves the stored body untouched and adds no
// nonce source, rather than writing that value into the attribute.
TEST_F(PageServerTest, NonceThatCouldBreakTheAttributeIsNotUsed) {
  const auto served = shell::serve_page_asset(pages_.assets(), "/capture", kPolicy,
                                              [] { return std::string("x\" onload=\"evil"); });
  EXPECT_EQ(served.body, kCapturePage);
  EXPECT_EQ(served.content_security_policy->find("nonce"), std::string::npos);
}

// truncate damages the stored stream, and serving it answers 500 with no policy. Without
// index.html, "/" has no fallback and answers 404, while an existing asset still answers 200. An
// empty set also answers 404.
TEST(PageServer, DamagedStreamAnswers500AndMissingMainPage404) {
  fixture::PageAssetsFixture pages(std::vector<fixture::File>{{"index.html", "<!doctype html>main"},
                                                              {"assets/app.js", "console.log(1)"}});
  pages.truncate("assets/app.js");
  const auto damaged = shell::serve_page_asset(pages.assets(), "/assets/app.js", kPolicy, {});
  EXPECT_EQ(damaged.status, 500);
  EXPECT_FALSE(damaged.content_security_policy.has_value());

  fixture::PageAssetsFixture no_main(
      std::vector<fixture::File>{{"assets/app.js", "console.log(1)"}});
  EXPECT_EQ(shell::serve_page_asset(no_main.assets(), "/", kPolicy, {}).status, 404);
  EXPECT_EQ(shell::serve_page_asset(no_main.assets(), "/assets/app.js", kPolicy, {}).status, 200);

  fixture::PageAssetsFixture empty(std::vector<fixture::File>{});
  EXPECT_EQ(shell::serve_page_asset(empty.assets(), "/", kPolicy, {}).status, 404);
}

// A zero-length asset is still a hit: 200, empty body, and the plain-text type from its .txt name.
TEST(PageServer, EmptyFileIsServedEmpty) {
  fixture::PageAssetsFixture pages(
      std::vector<fixture::File>{{"index.html", "<!doctype html>"}, {"empty.txt", ""}});
  const auto served = shell::serve_page_asset(pages.assets(), "/empty.txt", kPolicy, {});
  EXPECT_EQ(served.status, 200);
  EXPECT_EQ(served.body, "");
  EXPECT_EQ(served.content_type, "text/plain; charset=utf-8");
}

TEST(ContentType, FromNameThenContent) {
  using namespace std::string_literals;
  // Contents use the s suffix where they hold NUL bytes, so the string keeps its full length.
  // Known extensions are matched case-blind ("APP.JS") and beat the content ("page.css"). Unknown
  // names are sniffed, skipping leading white space or a byte-order mark before the HTML marker.
  // "picture.bin" is sniffed because .bin is not a known extension. A leading dot (".hidden") or a
  // dot only in a directory ("dir.v2/file") gives no extension, and those fall to
  // application/octet-stream.
  const struct {
    std::string_view path;
    std::string content;
    std::string_view type;
  } cases[] = {
      {"index.html", "", "text/html; charset=utf-8"},
      {"assets/APP.JS", "", "text/javascript; charset=utf-8"},
      {"assets/worker.mjs", "", "text/javascript; charset=utf-8"},
      {"assets/site.css", "", "text/css; charset=utf-8"},
      {"notes.txt", "", "text/plain; charset=utf-8"},
      {"data.json", "", "application/json"},
      {"engine.wasm", "", "application/wasm"},
      {"logo.svg", "", "image/svg+xml"},
      {"favicon.ico", "", "image/x-icon"},
      {"shot.png", "", "image/png"},
      {"shot.webp", "", "image/webp"},
      {"shot.jpeg", "", "image/jpeg"},
      {"inter.woff2", "", "font/woff2"},
      {"eng.traineddata", "", "application/octet-stream"},
      {"eng.traineddata.gz", "", "application/gzip"},
      // The name wins over the content.
      {"page.css", "<!doctype html>", "text/css; charset=utf-8"},
      // Unknown names: sniffed.
      {"LICENSE", "  \n<!DOCTYPE HTML><p>", "text/html; charset=utf-8"},
      {"page", "\xEF\xBB\xBF<html>", "text/html; charset=utf-8"},
      {"picture", "\x89PNG\r\n\x1a\n....", "image/png"},
      {"picture.bin", "\xFF\xD8\xFF\xE0", "image/jpeg"},
      {"picture", "RIFF\x10\0\0\0WEBPVP8 "s, "image/webp"},
      {"icon", "\0\0\1\0\1\0"s, "image/x-icon"},
      {"font", "wOF2....", "font/woff2"},
      {"module", "\0asm\1\0\0\0"s, "application/wasm"},
      {"drawing", "<svg xmlns=\"http://www.w3.org/2000/svg\"/>", "image/svg+xml"},
      {"blob", "\x01\x02\x03", "application/octet-stream"},
      {".hidden", "", "application/octet-stream"},
      {"dir.v2/file", "", "application/octet-stream"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(shell::content_type_for(c.path, c.content), c.type) << c.path;
  }
  // media_type_essence drops the parameters after ';' and leaves a bare type as it is.
  EXPECT_EQ(shell::media_type_essence("text/html; charset=utf-8"), "text/html");
  EXPECT_EQ(shell::media_type_essence("image/png"), "image/png");
}

TEST(PictureType, ComesFromTheFirstBytesAloneAndOnlyForTheFivePictureKinds) {
  using namespace std::string_literals;
  // Only the five picture signatures yield a type. Text named like a picture and the SVG and icon
  // kinds, which content_type_for does recognise, all yield nullopt. Inputs shorter than a
  // signature must yield nullopt without reading past their end.
  const struct {
    std::string content;
    std::optional<std::string_view> type;
  } cases[] = {
      {"\x89PNG\r\n\x1a\n\0\0\0\rIHDR"s, "image/png"},
      {"\xFF\xD8\xFF\xE0\0\x10JFIF"s, "image/jpeg"},
      {"RIFF\x10\0\0\0WEBPVP8 "s, "image/webp"},
      {"GIF89a\x01\0\x01\0"s, "image/gif"},
      {"BM\x3a\0\0\0\0\0\0\0\x36\0\0\0"s, "image/bmp"},
      // Text, however its file is named, and the other kinds the page server knows.
      {"a text file named t.png\n", std::nullopt},
      {"<svg xmlns=\"http://www.w3.org/2000/svg\"/>", std::nullopt},
      {"\0\0\1\0\1\0"s, std::nullopt},
      {"%PDF-1.7", std::nullopt},
      // Cut short: no signature, and no read past the end.
      {"RIFF", std::nullopt},
      {"RIFF\x10\0", std::nullopt},
      {"\x89PN", std::nullopt},
      {"BM", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(shell::picture_type_of(c.content), c.type) << c.content;
  }
}

// Escapes that are not % plus two hex digits stay as literal text. Decoded bytes are then checked
// as UTF-8. A well-formed sequence that is only cut short becomes one U+FFFD, as in "%E2%82x". A
// byte that cannot continue a valid sequence gets its own U+FFFD, so the overlong pair gives two,
// the surrogate three and the value above U+10FFFF four.
TEST(RequestPath, PercentDecodingReplacesIllFormedUtf8) {
  const struct {
    std::string_view in;
    std::string_view out;
  } cases[] = {
      {"%41%62c", "Abc"},
      {"a%2Fb", "a/b"},
      {"%zz%4", "%zz%4"},
      {"100%", "100%"},
      {"%E2%82%AC", "\xE2\x82\xAC"},                          // a whole sequence survives
      {"%FF", "\xEF\xBF\xBD"},                                // not a lead byte
      {"%C0%AF", "\xEF\xBF\xBD\xEF\xBF\xBD"},                 // overlong form: two bad bytes
      {"%E2%82x", "\xEF\xBF\xBDx"},                           // cut short: one replacement
      {"%ED%A0%80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // surrogate
      {"%F4%90%80%80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // above U+10FFFF
      {"%F0%9F%98%80", "\xF0\x9F\x98\x80"},
  };
  for (const auto& c : cases) EXPECT_EQ(shell::percent_decode_lossy(c.in), c.out) << c.in;
}

// Slashes and the query are handled on the raw text, before decoding. "/%2F" loses its leading
// slash to "%2F" and then decodes to "/", so an encoded slash or '?' survives. Only one slash is
// dropped at each end, so "/capture//" keeps "capture/". An empty key becomes index.html.
TEST(RequestPath, KeyDropsQueryOneTrailingAndOneLeadingSlash) {
  const struct {
    std::string_view in;
    std::string_view out;
  } cases[] = {
      {"/", "index.html"},      {"", "index.html"},         {"/?q=1", "index.html"},
      {"/capture/", "capture"}, {"/capture//", "capture/"}, {"//x", "/x"},
      {"/a#frag", "a"},         {"/a%3Fb", "a?b"},          {"/%2F", "/"},
      {"/a%2F", "a/"},
  };
  for (const auto& c : cases) EXPECT_EQ(shell::asset_key_for_request(c.in), c.out) << c.in;
}

// The directive name must match whole, case-blind, and new sources go after its last source,
// before any white space and ';'. When the directive is absent, a new one is appended that copies
// default-src's sources first. With no default-src, or with no sources to add, the policy comes
// back unchanged.
TEST(PolicySources, ExtendsTheNamedDirectiveOnly) {
  using Sources = std::vector<std::string_view>;
  const Sources hashes = {"'sha256-a'", "'sha256-b'"};
  EXPECT_EQ(
      shell::add_policy_sources("default-src 'self'; script-src 'self'", "script-src", hashes),
      "default-src 'self'; script-src 'self' 'sha256-a' 'sha256-b'");
  // Directive names are case-blind; surrounding white space stays as it was.
  EXPECT_EQ(shell::add_policy_sources(" SCRIPT-SRC 'self' ;img-src *", "script-src", hashes),
            " SCRIPT-SRC 'self' 'sha256-a' 'sha256-b' ;img-src *");
  // A missing directive starts from default-src, which it fell back to.
  EXPECT_EQ(shell::add_policy_sources("default-src 'self' data:;", "style-src", hashes),
            "default-src 'self' data:; style-src 'self' data: 'sha256-a' 'sha256-b'");
  // Without default-src there was no restriction to extend.
  EXPECT_EQ(shell::add_policy_sources("img-src 'self'", "script-src", hashes), "img-src 'self'");
  EXPECT_EQ(shell::add_policy_sources("script-src 'self'", "script-src", Sources{}),
            "script-src 'self'");
  // "script-src-elem" is another directive.
  EXPECT_EQ(
      shell::add_policy_sources("default-src 'none'; script-src-elem 'self'", "script-src", hashes),
      "default-src 'none'; script-src-elem 'self'; script-src 'none' 'sha256-a' 'sha256-b'");
}

TEST(PolicySources, QuotedBasePolicyIs163Characters) {
  // Pins the base policy's length, so an edit to kPolicy also has to update this number.
  EXPECT_EQ(kPolicy.size(), 163u);
}

}  // namespace
