/*
 * Turns a page's file name into a safe single component and writes a decoded data URL into a
 * folder under that name.
 */
#include "export/save_image.hpp"

#include "export/io_error.hpp"
#include "export/windows_path.hpp"
#include "shell/encoding/data_url.hpp"

namespace image_export {

std::optional<std::string> image_file_name(std::string_view file_name) {
  auto component = windows_file_name(file_name);
  if (!component || component->empty()) return std::nullopt;
  // Rejects a component that still holds a separator after Windows splitting.
  if (component->find_first_of("/\\") != std::string_view::npos) return std::nullopt;
  return std::string(*component);
}

std::string join_path(std::string_view folder, std::string_view component) {
  std::string path(folder);
  // "C:/out" with "a.png" gives "C:/out/a.png". An empty folder leaves the bare "a.png".
  if (!path.empty() && path.back() != '/') path.push_back('/');
  path.append(component);
  return path;
}

shell::Status write_image_file(const SaveJob& job) {
  auto bytes = shell::decode_data_url(job.data_url);
  // A decoding failure is passed on with its own text, and no file is touched.
  if (!bytes) return bytes.error();
  auto written = replace_whole_file(join_path(job.folder_path, job.file_name), bytes.value());
  if (!written) return shell::make_error("Failed to save image: " + written.error_text());
  return shell::success();
}

}  // namespace image_export
