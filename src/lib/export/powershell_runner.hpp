#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "shell/result.hpp"

namespace image_export {

// How long one script may run before its PowerShell is killed. Word can take a while to
// answer (a busy or modal Word), so the limit is generous; it only keeps a hung Word
// from leaving a command without a reply for ever.
inline constexpr std::chrono::milliseconds kPowerShellTimeLimit = std::chrono::seconds(120);

// Writes the script to a fresh "lumacrest_ps_{suffix}.ps1" in the temporary folder, runs
// `powershell -NoProfile -ExecutionPolicy Bypass -File <script> <args...>` and deletes the
// script again, whatever happened. Blocking: call it on the blocking pool.
//
// Success: the standard output, decoded (invalid UTF-8 replaced) and trimmed, when the
// exit code is 0; the error output is then ignored. Failure texts:
//   "Failed to write temp script: " + I/O error text   (nothing is started)
//   "Failed to run PowerShell: " + I/O error text      (PowerShell could not be started)
//   the trimmed error output, when the exit code is not 0 and it is not blank
//   the rest of the trimmed output after a leading "ERROR:", otherwise
//   "PowerShell command failed", otherwise
//   "PowerShell did not finish within ... and was stopped" after the time limit.
shell::Result<std::string> run_powershell_script(std::string_view script,
                                                 const std::vector<std::string>& args);

shell::Result<std::string> run_powershell_script(std::string_view script,
                                                 const std::vector<std::string>& args,
                                                 std::chrono::milliseconds time_limit);

}  // namespace image_export
