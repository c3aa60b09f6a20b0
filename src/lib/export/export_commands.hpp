#pragma once

#include "shell/command.hpp"

namespace image_export {

// Task bodies of the export and Word commands: each reads its own arguments and replies
// once on the request's channel. Run on a task thread; slow work goes to the blocking
// pool of `request.app->runtime()`.
void save_image_file_command(shell::CommandRequest request);
void insert_into_word_command(shell::CommandRequest request);
// Takes only the reply channel (the command has no arguments).
void list_word_docs_command(shell::AppHandle& app, shell::ReplyChannel reply);

}  // namespace image_export
