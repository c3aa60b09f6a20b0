#pragma once

// Helpers for the export tests: a private temporary folder, environment variables set for
// one test, and the fake shell's command plumbing.

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/command.hpp"

namespace export_test {

namespace fs = std::filesystem;

// A fresh folder under /tmp, removed with everything in it at the end of the test.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "lumacrest-export-test-XXXXXX").string();
    char* made = ::mkdtemp(pattern.data());
    if (made) path_ = made;
  }
  ~TempDir() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const fs::path& path() const { return path_; }
  std::string str() const { return path_.string(); }

  // Names of the files directly inside, sorted.
  std::vector<std::string> entries() const { return entries_of(path_); }

  static std::vector<std::string> entries_of(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(folder, ignored)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  fs::path path_;
};

// Sets (or with nullopt unsets) an environment variable until the end of the scope.
class ScopedEnv {
 public:
  ScopedEnv(std::string name, std::optional<std::string> value) : name_(std::move(name)) {
    if (const char* old = ::getenv(name_.c_str())) old_ = old;
    if (value) {
      ::setenv(name_.c_str(), value->c_str(), 1);
    } else {
      ::unsetenv(name_.c_str());
    }
  }
  ~ScopedEnv() {
    if (old_) {
      ::setenv(name_.c_str(), old_->c_str(), 1);
    } else {
      ::unsetenv(name_.c_str());
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

inline std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void write_file(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

inline void write_executable(const fs::path& path, const std::string& text) {
  write_file(path, text);
  fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
}

// A temporary file name "<folder>/<stem><time>_<pid>_<counter><extension>", taken apart.
struct TempName {
  std::string folder;
  unsigned long long time = 0;
  long long pid = 0;
  unsigned long long counter = 0;
};

inline std::optional<TempName> parse_temp_name(const std::string& path, std::string_view stem,
                                               std::string_view extension) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return std::nullopt;
  std::string_view name = std::string_view(path).substr(slash + 1);
  if (!name.starts_with(stem) || !name.ends_with(extension)) return std::nullopt;
  name = name.substr(stem.size(), name.size() - stem.size() - extension.size());
  std::vector<std::string> numbers;
  std::size_t start = 0;
  for (;;) {
    const auto underscore = name.find('_', start);
    numbers.emplace_back(name.substr(start, underscore - start));
    if (underscore == std::string_view::npos) break;
    start = underscore + 1;
  }
  if (numbers.size() != 3) return std::nullopt;
  for (const auto& number : numbers) {
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) {
      return std::nullopt;
    }
  }
  return TempName{path.substr(0, slash), std::stoull(numbers[0]), std::stoll(numbers[1]),
                  std::stoull(numbers[2])};
}

// The folder of the stand-in PowerShell that plays Word (tests/support/powershell).
inline fs::path stand_in_powershell_dir() {
  // Absolute, since the runner searches only absolute PATH entries.
  return fs::absolute(fs::path(__FILE__).parent_path().parent_path() / "support" / "powershell");
}

}  // namespace export_test
