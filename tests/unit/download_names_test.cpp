/*
 * Tests of the download name helpers. They reduce a page-suggested name to one plain file name,
 * number it until no taken name matches, cut it to a byte limit without splitting UTF-8 or losing
 * the extension, choose the download folder, and tell which URIs the page may download. Each
 * helper gets what it depends on as arguments, such as the taken-name check or the folder and home
 * strings.
 */
#include "shell/pages/download_names.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>

namespace {

using shell::download_base_name;
using shell::download_folder;
using shell::fit_file_name;
using shell::free_download_name;
using shell::is_page_download_uri;

// Path parts before either kind of slash are dropped and control characters are removed. Empty,
// "." and ".." become "download", but a name starting with a dot, such as ".png", is kept.
TEST(DownloadNames, SuggestedNameBecomesOnePlainFileName) {
  const std::tuple<const char*, const char*> cases[] = {
      {"a.png", "a.png"},
      {"../../etc/passwd", "passwd"},
      {"dir\\evil.png", "evil.png"},
      {"..", "download"},
      {".", "download"},
      {"", "download"},
      {"tab\tname.png", "tabname.png"},
      {".png", ".png"},
  };
  for (const auto& [suggested, expected] : cases) {
    EXPECT_EQ(download_base_name(suggested), expected) << suggested;
  }
}

// A name with no extension after its first character gets the number at its end, so ".png" becomes
// ".png (1)".
TEST(DownloadNames, NumberGoesBeforeTheLastExtensionUntilFree) {
  const std::tuple<std::set<std::string>, const char*, const char*> cases[] = {
      {{}, "a.png", "a.png"},
      {{"a.png"}, "a.png", "a (1).png"},
      {{"a.png", "a (1).png", "a (2).png"}, "a.png", "a (3).png"},
      {{"shot.final.png"}, "shot.final.png", "shot.final (1).png"},
      {{".png"}, ".png", ".png (1)"},
      {{"README"}, "README", "README (1)"},
  };
  for (const auto& [taken, name, expected] : cases) {
    EXPECT_EQ(free_download_name(name, [&](const std::string& n) { return taken.count(n) > 0; }),
              expected)
        << name;
  }
}

// The limit counts bytes. With 14, nine a's and ".png" leave one byte, too few for a two-byte ñ,
// so both go; with 15, one ñ fits.
TEST(DownloadNames, ALongNameIsCutToWhatTheFileSystemTakesKeepingItsExtension) {
  const std::string stem(300, 'x');
  // "ñ" is two bytes: a cut through one would leave a name that is not UTF-8.
  const std::string accented = std::string(9, 'a') + "\xc3\xb1\xc3\xb1.png";
  const std::tuple<std::string, std::size_t, std::string> cases[] = {
      {"a.png", 255, "a.png"},
      {stem + ".png", 255, std::string(251, 'x') + ".png"},
      {accented, 14, std::string(9, 'a') + ".png"},
      {accented, 15, std::string(9, 'a') + "\xc3\xb1.png"},
      {stem, 255, std::string(255, 'x')},
      // An extension too long to keep is cut with the rest.
      {"a." + stem, 20, "a." + std::string(18, 'x')},
  };
  for (const auto& [name, max, expected] : cases) {
    EXPECT_EQ(fit_file_name(name, max), expected) << name << " in " << max;
  }
}

// The number counts toward the fit: 247 x's, " (1)" and ".png" come to 255 bytes.
TEST(DownloadNames, ANumberedNameStillFits) {
  const std::string name = std::string(300, 'x') + ".png";
  const std::string first = std::string(251, 'x') + ".png";
  auto taken = [&](const std::string& n) { return n == first; };
  const std::string second = free_download_name(name, taken, 255);
  EXPECT_EQ(second, std::string(247, 'x') + " (1).png");
  EXPECT_EQ(second.size(), 255u);
}

// An empty or missing folder falls back to Downloads under home, and so does home itself given
// with a trailing slash.
TEST(DownloadNames, FolderFallsBackToDownloadsInHome) {
  EXPECT_EQ(download_folder("/home/u/Descargas", "/home/u"), "/home/u/Descargas");
  EXPECT_EQ(download_folder(nullptr, "/home/u"), "/home/u/Downloads");
  EXPECT_EQ(download_folder("", "/home/u"), "/home/u/Downloads");
  EXPECT_EQ(download_folder("/home/u/", "/home/u"), "/home/u/Downloads");
}

// blob URLs count only when they carry the page's own origin, and plain https and file URLs never
// count.
TEST(DownloadNames, OnlyThePagesOwnDataAndBlobUrlsAreDownloads) {
  constexpr char origin[] = "lumacrest://localhost/";
  EXPECT_TRUE(is_page_download_uri("data:image/png;base64,AAAA", origin));
  EXPECT_TRUE(is_page_download_uri("blob:lumacrest://localhost/1234-5678", origin));
  EXPECT_FALSE(is_page_download_uri("blob:https://example.com/1234", origin));
  EXPECT_FALSE(is_page_download_uri("https://example.com/a.png", origin));
  EXPECT_FALSE(is_page_download_uri("file:///etc/passwd", origin));
}

}  // namespace
