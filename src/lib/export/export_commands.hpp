#pragma once

#include "shell/task_command.hpp"

namespace image_export {

// Task bodies of the export and Word commands: each reads its own arguments and gives
// the reply. The save runs on a task thread and writes on the blocking pool; the Word
// commands wait on PowerShell, which may hang until its time limit, so they run on the
// runtime's process tasks and run PowerShell right there.
shell::Result<shell::ReplyValue> save_image_file_body(shell::TaskCall& call);
shell::Result<shell::ReplyValue> insert_into_word_body(shell::TaskCall& call);
// The command has no arguments.
shell::Result<shell::ReplyValue> list_word_docs_body(shell::TaskCall& call);

inline constexpr shell::TaskCommand kSaveImageFileCommand{"save_image_file task failed: ",
                                                          save_image_file_body};
inline constexpr shell::TaskCommand kInsertIntoWordCommand{
    "insert_into_word task failed: ", insert_into_word_body, true};
inline constexpr shell::TaskCommand kListWordDocsCommand{
    "list_word_docs task failed: ", list_word_docs_body, true};

}  // namespace image_export
