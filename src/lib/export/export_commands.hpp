#pragma once

#include "shell/task_command.hpp"

namespace image_export {

// Task bodies of the export and Word commands: each reads its own arguments and gives
// the reply. Run on a task thread; slow work goes to the blocking pool.
shell::Result<shell::Json> save_image_file_body(shell::TaskCall& call);
shell::Result<shell::Json> insert_into_word_body(shell::TaskCall& call);
// The command has no arguments.
shell::Result<shell::Json> list_word_docs_body(shell::TaskCall& call);

inline constexpr shell::TaskCommand kSaveImageFileCommand{"save_image_file task failed: ",
                                                          save_image_file_body};
inline constexpr shell::TaskCommand kInsertIntoWordCommand{"insert_into_word task failed: ",
                                                           insert_into_word_body};
inline constexpr shell::TaskCommand kListWordDocsCommand{"list_word_docs task failed: ",
                                                         list_word_docs_body};

}  // namespace image_export
