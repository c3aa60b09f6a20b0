#pragma once

#include <exception>
#include <string_view>

namespace shell {

// Writes one line to standard error: where an exception was stopped, and its message.
void log_stopped_exception(std::string_view where, const std::exception_ptr& failure) noexcept;

// Runs `body` where no exception may pass: a C callback, a main-loop source, a thread's
// entry. An exception is logged with `where` and stops here; the result is false, so the
// caller can answer the failure its own way.
template <typename F>
bool run_guarded(std::string_view where, F&& body) noexcept {
  try {
    body();
    return true;
  } catch (...) {
    log_stopped_exception(where, std::current_exception());
    return false;
  }
}

}  // namespace shell
