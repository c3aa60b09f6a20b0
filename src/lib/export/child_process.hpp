#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "shell/result.hpp"

namespace image_export {

struct ChildOutput {
  // The child outlived the time limit and was killed; the outputs are what it wrote
  // until then.
  bool timed_out = false;
  // Exit code of a child that called exit; -1 when a signal ended it.
  int exit_code = -1;
  std::string out;
  std::string err;
};

// The program's path from $PATH. Only absolute entries are searched: an empty or
// relative entry would run whatever lies in the current directory under that name.
// Error: the I/O error text (not found, not executable).
shell::Result<std::string> find_program(const std::string& name);

// The failure of a program name or argument that holds a NUL byte: nothing is started.
inline constexpr std::string_view kNulInArgument = "nul byte found in provided data";

// Runs `program` (looked up by find_program) with `args`, standard input from
// /dev/null and both outputs piped and read at the same time, and waits for it to exit.
// The child inherits the environment and the working directory and leads a process
// group of its own. When `time_limit` passes first, the whole group is killed, the child
// is reaped and `timed_out` is set.
// Error: kNulInArgument, or the I/O error text of a failed start (or of a failed read of
// the pipes).
shell::Result<ChildOutput> run_process_collect_output(const std::string& program,
                                                      const std::vector<std::string>& args,
                                                      std::chrono::milliseconds time_limit);

}  // namespace image_export
