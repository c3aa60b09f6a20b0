/*
 * Runs a script text through Windows PowerShell and turns what the child process did into one
 * result. The text is written to a private temporary file, a guard then owns its deletion, and
 * PowerShell is started on that file with the caller's arguments under a time limit. A timeout or
 * start failure gives its own error text. Otherwise judge picks the reply from the exit code and
 * the two outputs.
 */
#include "export/powershell_runner.hpp"

#include "export/child_process.hpp"
#include "export/io_error.hpp"
#include "export/temp_files.hpp"
#include "shell/encoding/utf8.hpp"

namespace image_export {
namespace {

// Only looked for when the exit code is not 0 and the error output is blank.
constexpr std::string_view kErrorMarker = "ERROR:";

std::string describe_limit(std::chrono::milliseconds limit) {
  const auto ms = limit.count();
  // 120000 ms gives "120 seconds"; 1500 ms is not whole seconds, so it gives "1500 ms".
  if (ms % 1000 == 0) return std::to_string(ms / 1000) + " seconds";
  return std::to_string(ms) + " ms";
}

std::string decoded_trimmed(std::string_view bytes) {
  return std::string(shell::trim_whitespace(shell::utf8_lossy_decode(bytes)));
}

// Non-empty error output wins over the standard output. The marker is cut from already trimmed
// text and not trimmed again, so "ERROR: no document" yields " no document".
shell::Result<std::string> judge(const ChildOutput& output) {
  if (output.exit_code == 0) return decoded_trimmed(output.out);
  std::string err = decoded_trimmed(output.err);
  if (!err.empty()) return shell::make_error(std::move(err));
  std::string out = decoded_trimmed(output.out);
  if (out.starts_with(kErrorMarker)) return shell::make_error(out.substr(kErrorMarker.size()));
  return shell::make_error("PowerShell command failed");
}

}  // namespace

shell::Result<std::string> run_powershell_script(std::string_view script,
                                                 const std::vector<std::string>& args) {
  return run_powershell_script(script, args, kPowerShellTimeLimit);
}

shell::Result<std::string> run_powershell_script(std::string_view script,
                                                 const std::vector<std::string>& args,
                                                 std::chrono::milliseconds time_limit) {
  // A failed write removes what it made; after it the guard deletes the script on every
  // way out: a failed start, any exit code, the time limit.
  const std::string script_path = temp_script_path();
  if (auto written = write_new_private_file(script_path, script); !written) {
    return shell::make_error("Failed to write temp script: " + written.error_text());
  }
  // Made only after a successful write, so the guard never deletes a file that was not written
  // here.
  TempFileGuard script_file(script_path);

  // The script path follows "-File", so every caller argument appended after it reaches the script
  // as its own parameters.
  std::vector<std::string> command_line = {"-NoProfile", "-ExecutionPolicy", "Bypass", "-File",
                                           script_file.path()};
  command_line.insert(command_line.end(), args.begin(), args.end());
  auto output = run_process_collect_output("powershell", command_line, time_limit);
  if (!output) return shell::make_error("Failed to run PowerShell: " + output.error_text());
  // Checked before judge, so a killed process's partial output and exit code are never read as a
  // reply.
  if (output.value().timed_out) {
    return shell::make_error("PowerShell did not finish within " + describe_limit(time_limit) +
                             " and was stopped");
  }
  return judge(output.value());
}

}  // namespace image_export
