/*
 * Writes each logged failure as one flushed line on standard error.
 */
#include "error_log.hpp"

#include <cstdio>

namespace host {

void log_error(const char* what, const shell::Error& error) {
  std::fprintf(stderr, "lumacrest: %s: %s\n", what, error.text.c_str());
  std::fflush(stderr);
}

}  // namespace host
