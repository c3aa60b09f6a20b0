/*
 * Builds paths for temporary files meant not to collide: a stem, then a suffix of clock time,
 * process id and a process-wide counter, then an extension, placed in the folder TMPDIR names or
 * in /tmp. Only the path is made; creating, writing and removing the file are left to the caller.
 */
#include "export/temp_files.hpp"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>

#include "export/save_image.hpp"

namespace image_export {
namespace {

// Makes names unique within the process even when the clock does not advance between
// two of them. Never reset.
std::atomic<uint64_t> temp_file_counter{0};

std::string temp_file(std::string_view stem, std::string_view extension) {
  std::string name(stem);
  name += unique_suffix();
  name += extension;
  return join_path(system_temp_dir(), name);
}

}  // namespace

std::string unique_suffix() {
  const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  const auto nanoseconds =
      std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch).count();
  // The check comes before the cast, so a negative count from a clock set before 1970 gives 0
  // instead of wrapping to a huge unsigned number.
  const uint64_t time = nanoseconds < 0 ? 0 : static_cast<uint64_t>(nanoseconds);
  // Two names taken within the same clock tick still differ here: the first two calls give
  // counters 0 and 1.
  const uint64_t counter = temp_file_counter.fetch_add(1, std::memory_order_seq_cst);
  const auto pid = static_cast<long long>(::getpid());
  return std::to_string(time) + "_" + std::to_string(pid) + "_" + std::to_string(counter);
}

std::string system_temp_dir() {
  const char* dir = std::getenv("TMPDIR");
  if (dir == nullptr || *dir == '\0') return "/tmp";
  return dir;
}

std::string temp_image_path() {
  return temp_file("lumacrest_word_img_", ".png");
}

std::string temp_script_path() {
  return temp_file("lumacrest_ps_", ".ps1");
}

}  // namespace image_export
