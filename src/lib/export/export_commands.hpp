#pragma once

#include "shell/command.hpp"

namespace image_export {

// Task bodies of the export and Word commands: each reads its own arguments and replies
// once on the request's channel.
// Runs on a task thread; the write goes to the blocking pool of the runtime.
void save_image_file_command(shell::CommandRequest request);
// The Word commands wait on PowerShell, which may hang until its time limit: they run
// as process tasks of the runtime (`spawn_process_task`) and run PowerShell right there.
void insert_into_word_command(shell::CommandRequest request);
// Takes only the reply channel (the command has no arguments).
void list_word_docs_command(shell::AppHandle& app, shell::ReplyChannel reply);

}  // namespace image_export
