#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace shell {

// The local files named by a text/uri-list (one URI a line, CRLF or LF, "#" lines are
// comments), in their order: "file:" URIs whose host is empty or "localhost", their path
// percent-decoded. Other schemes, other hosts and malformed escapes are left out, as are
// paths that would decode to a NUL or an escaped "/".
std::vector<std::string> file_paths_from_uri_list(std::string_view uri_list);

}  // namespace shell
