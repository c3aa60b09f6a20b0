#include "export/io_error.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace image_export {
namespace {

// The message for an error that no system call reported: a path with an embedded NUL
// cannot be handed to the system at all, and would otherwise name a different file.
constexpr std::string_view kNulInPath = "file name contained an unexpected NUL byte";

}  // namespace

std::string io_error_text(int code) {
  char buffer[256];
  // GNU strerror_r: returns the message, which may or may not live in `buffer`.
  std::string message = strerror_r(code, buffer, sizeof buffer);
  while (!message.empty() && (message.back() == ' ' || message.back() == '\n' ||
                              message.back() == '\r' || message.back() == '\t')) {
    message.pop_back();
  }
  return message + " (os error " + std::to_string(code) + ")";
}

namespace {

shell::Status write_all(int fd, std::string_view bytes) {
  std::size_t written = 0;
  while (written < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      int code = errno;
      ::close(fd);
      return shell::make_error(io_error_text(code));
    }
    written += static_cast<std::size_t>(n);
  }
  // A delayed write error (full disk on a network file system) shows up here; the file
  // would be incomplete, so it must not be reported as saved. EINTR still closes the fd.
  if (::close(fd) != 0 && errno != EINTR) return shell::make_error(io_error_text(errno));
  return shell::success();
}

}  // namespace

shell::Status write_whole_file(const std::string& path, std::string_view bytes) {
  if (path.find('\0') != std::string::npos) return shell::make_error(std::string(kNulInPath));
  // A symbolic link planted under the file's name would carry the write to its target,
  // outside the folder the caller chose (or create a file there when it dangles).
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return shell::make_error(io_error_text(errno));
  return write_all(fd, bytes);
}

shell::Status write_new_private_file(const std::string& path, std::string_view bytes) {
  if (path.find('\0') != std::string::npos) return shell::make_error(std::string(kNulInPath));
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return shell::make_error(io_error_text(errno));
  auto status = write_all(fd, bytes);
  if (!status) ::unlink(path.c_str());
  return status;
}

void delete_file(const std::string& path) {
  if (path.empty() || path.find('\0') != std::string::npos) return;
  ::unlink(path.c_str());
}

}  // namespace image_export
