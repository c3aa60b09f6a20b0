#pragma once

#include <optional>
#include <string_view>

namespace image_export {

// The final component of a path read by the Windows path rules, or none.
//
// "/" and "\" both separate components, except after the verbatim prefix "\\?\", where
// only "\" does. A leading prefix (drive "C:", UNC "\\server\share", device "\\.\name",
// the verbatim forms) and the root separator are not components; empty components and
// "." components (but a leading one) are dropped, and in verbatim paths "." is kept as
// a component of its own. There is no final component when nothing is left, or when the
// last component is "." (verbatim) or "..".
std::optional<std::string_view> windows_file_name(std::string_view path);

}  // namespace image_export
