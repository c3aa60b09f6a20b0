/*
 * Prints where a caught exception stopped and its message to standard error. It falls back to a
 * generic phrase when the exception is not a std::exception or copying its text throws, so logging
 * itself never throws.
 */
#include "shell/runtime/callback_guard.hpp"

#include <cstdio>
#include <string>

namespace shell {

void log_stopped_exception(std::string_view where, const std::exception_ptr& failure) noexcept {
  const char* message = "an exception of an unknown type";
  std::string text;
  try {
    if (failure) std::rethrow_exception(failure);
  } catch (const std::exception& e) {
    try {
      text = e.what();
      message = text.c_str();
    } catch (...) {
    }
  } catch (...) {
  }
  std::fprintf(stderr, "lumacrest: %.*s failed: %s\n", static_cast<int>(where.size()), where.data(),
               message);
  std::fflush(stderr);
}

}  // namespace shell
