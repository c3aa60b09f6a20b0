/*
 * Checks file_paths_from_uri_list on text/uri-list input with LF or CRLF lines, which must yield
 * the local file paths in order. Comment lines, blank lines and surrounding blanks are skipped.
 * File URIs with no host, with localhost or in the single-slash form are accepted whatever the
 * scheme's case. Percent escapes in either case are decoded, and any query or fragment is dropped.
 * A URI with another host, a relative path, a bad escape, an escaped NUL or an escaped slash gives
 * no path.
 */
#include "shell/pages/uri_list.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Paths = std::vector<std::string>;

TEST(UriList, KeepsTheLocalFilesInOrder) {
  const struct {
    const char* name;
    const char* list;
    Paths paths;
  } cases[] = {
      {"one file, no line end", "file:///tmp/a.png", {"/tmp/a.png"}},
      {"CRLF lines, comments and blank lines",
       "# dragged from a file manager\r\nfile:///tmp/a.png\r\n\r\nfile:///home/u/b.jpg\r\n",
       {"/tmp/a.png", "/home/u/b.jpg"}},
      {"LF lines, surrounding blanks",
       "  file:///tmp/a.png \nfile:///tmp/b.png\n",
       {"/tmp/a.png", "/tmp/b.png"}},
      {"percent-encoding, in both cases",
       "file:///tmp/My%20Shot%2b%C3%A9%e2%82%ac.png",
       {"/tmp/My Shot+\xC3\xA9\xE2\x82\xAC.png"}},
      {"localhost and an upper-case scheme",
       "file://localhost/tmp/a.png\nFILE:///tmp/b.png",
       {"/tmp/a.png", "/tmp/b.png"}},
      {"the single-slash form", "file:/tmp/a.png", {"/tmp/a.png"}},
      {"query and fragment are not part of the path",
       "file:///tmp/a.png?x=1\nfile:///tmp/b.png#f",
       {"/tmp/a.png", "/tmp/b.png"}},
      {"other schemes are ignored",
       "https://example.com/a.png\nfile:///tmp/a.png\ndata:image/png;base64,AAAA\nsmb://h/s.png",
       {"/tmp/a.png"}},
      {"another host is not a local file", "file://server/share/a.png", {}},
      {"a relative or hostless path is not a file", "file:tmp/a.png\nfile://localhost", {}},
      {"a commented-out file is not dropped", "#file:///tmp/a.png", {}},
      {"malformed escapes drop only their URI",
       "file:///tmp/a%2.png\nfile:///tmp/%zz.png\nfile:///tmp/%",
       {}},
      {"NUL and escaped slashes cannot name a file",
       "file:///tmp/a%00.png\nfile:///tmp/..%2fetc%2fpasswd",
       {}},
      {"empty list", "", {}},
  };
  for (const auto& c : cases) {
    // The whole list is compared, so both a missed path and an extra one fail, with the case name
    // in the message.
    EXPECT_EQ(shell::file_paths_from_uri_list(c.list), c.paths) << c.name;
  }
}

}  // namespace
