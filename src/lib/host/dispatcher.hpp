#pragma once

#include "shell/command.hpp"

namespace host {

// Takes the application's eleven page commands (immediate ones run here, on the
// event-loop thread; task ones start a detached task and return); declines every other
// name so the framework answers that the command was not found.
bool app_invoke_handler(shell::CommandRequest request);

}  // namespace host
