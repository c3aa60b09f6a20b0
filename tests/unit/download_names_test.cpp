#include "shell/pages/download_names.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>

namespace {

using shell::download_base_name;
using shell::download_folder;
using shell::free_download_name;
using shell::is_page_download_uri;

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

TEST(DownloadNames, FolderFallsBackToDownloadsInHome) {
  EXPECT_EQ(download_folder("/home/u/Descargas", "/home/u"), "/home/u/Descargas");
  EXPECT_EQ(download_folder(nullptr, "/home/u"), "/home/u/Downloads");
  EXPECT_EQ(download_folder("", "/home/u"), "/home/u/Downloads");
  EXPECT_EQ(download_folder("/home/u/", "/home/u"), "/home/u/Downloads");
}

TEST(DownloadNames, OnlyThePagesOwnDataAndBlobUrlsAreDownloads) {
  constexpr char origin[] = "lumacrest://localhost/";
  EXPECT_TRUE(is_page_download_uri("data:image/png;base64,AAAA", origin));
  EXPECT_TRUE(is_page_download_uri("blob:lumacrest://localhost/1234-5678", origin));
  EXPECT_FALSE(is_page_download_uri("blob:https://example.com/1234", origin));
  EXPECT_FALSE(is_page_download_uri("https://example.com/a.png", origin));
  EXPECT_FALSE(is_page_download_uri("file:///etc/passwd", origin));
}

}  // namespace
