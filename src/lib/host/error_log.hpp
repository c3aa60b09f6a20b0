#pragma once

#include "shell/result.hpp"

namespace host {

// A failure the user is not shown but that may explain what they saw: one line on standard
// error, "lumacrest: {what}: {the error's text}".
void log_error(const char* what, const shell::Error& error);

}  // namespace host
