#include "export/io_error.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "export/temp_files.hpp"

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

shell::Status write_all(int fd, std::string_view bytes, bool sync = false) {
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
  // On disk before the rename, so that a crash right after it cannot leave an empty file
  // under the name where the old picture was.
  if (sync && ::fsync(fd) != 0) {
    int code = errno;
    ::close(fd);
    return shell::make_error(io_error_text(code));
  }
  // A delayed write error (full disk on a network file system) shows up here; the file
  // would be incomplete, so it must not be reported as saved. EINTR still closes the fd.
  if (::close(fd) != 0 && errno != EINTR) return shell::make_error(io_error_text(errno));
  return shell::success();
}

}  // namespace

shell::Status replace_whole_file(const std::string& path, std::string_view bytes) {
  if (path.find('\0') != std::string::npos) return shell::make_error(std::string(kNulInPath));
  // The bytes go to a new file beside the target that is then renamed over it: whatever
  // stands under the name (an older picture, a FIFO that would block the open until a
  // reader comes, a link, a device) is replaced without ever being opened, and a write
  // that fails part-way leaves the old file whole.
  const auto slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  const std::string temp = folder + ".lumacrest_save_" + unique_suffix() + ".tmp";
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return shell::make_error(io_error_text(errno));
  auto status = write_all(fd, bytes, /*sync=*/true);
  if (status && std::rename(temp.c_str(), path.c_str()) != 0) {
    status = shell::make_error(io_error_text(errno));
  }
  if (!status) ::unlink(temp.c_str());
  return status;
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
