#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "shell/result.hpp"

namespace image_export {

inline constexpr std::string_view kInvalidFileName = "nombre de archivo inválido";

// The name a saved picture gets: the final component of the page's file name by the
// Windows path rules, or none when there is no usable one (empty, "." or "..", a bare
// drive or root, a verbatim component holding "/").
std::optional<std::string> image_file_name(std::string_view file_name);

// Appends a component to a folder path; an empty folder means the current directory.
std::string join_path(std::string_view folder, std::string_view component);

// One save, handed to the blocking pool.
struct SaveJob {
  std::string data_url;
  std::string folder_path;
  std::string file_name;  // a component that passed image_file_name
};

// Decodes the data URL and writes the bytes into the folder (an existing file is
// replaced; the folder is neither checked nor created).
// Errors: "Invalid image data: ...", "Failed to save image: " + the I/O error text.
shell::Status write_image_file(const SaveJob& job);

}  // namespace image_export
