#pragma once

#include <string_view>
#include <vector>

#include "shell/command.hpp"

namespace host {

// Takes the application's eleven page commands (immediate ones run here, on the
// event-loop thread; task ones start a detached task and return); declines every other
// name so the framework answers that the command was not found.
bool app_invoke_handler(shell::CommandRequest request);

// The names app_invoke_handler takes, in its order; the pages' command table must list the same.
std::vector<std::string_view> app_command_names();

}  // namespace host
