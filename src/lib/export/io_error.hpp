#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "shell/result.hpp"

namespace image_export {

// The display text of a failed system call: the system's message for `code` (in the
// process's message language, trailing white space removed), a blank and
// "(os error {code})".
std::string io_error_text(int code);

// Writes all bytes to a new file in the same folder and renames it over `path`: whatever
// was under that name (a file, a symbolic link, a FIFO, a device node) is replaced, never
// opened or written through; on failure the old file stays whole and the new one is
// removed. The error text is the I/O error text alone; callers put their own prefix in front.
shell::Status replace_whole_file(const std::string& path, std::string_view bytes);

// Creates a file that must not exist yet, readable by this user only, and writes all
// bytes. For temporary files in a shared folder: an existing file or a planted symbolic
// link under the same name is refused instead of written through. A file it created is
// removed again when the write fails. The error text is the I/O error text alone.
shell::Status write_new_private_file(const std::string& path, std::string_view bytes);

// Removes a file; a failure is ignored (the callers have nothing better to do).
void delete_file(const std::string& path);

// Removes its file when it goes out of scope, on every way out of the owner.
class TempFileGuard {
 public:
  explicit TempFileGuard(std::string path) : path_(std::move(path)) {}
  ~TempFileGuard() { delete_file(path_); }
  TempFileGuard(const TempFileGuard&) = delete;
  TempFileGuard& operator=(const TempFileGuard&) = delete;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace image_export
