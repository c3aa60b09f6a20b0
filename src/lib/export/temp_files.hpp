#pragma once

#include <cstdint>
#include <string>

namespace image_export {

// "{unix time in ns}_{process id}_{counter}". The clock is read first, then the
// process-wide counter is taken (one atomic fetch-and-add shared by every temporary
// name), then the process id. A clock before 1970 reads as 0.
std::string unique_suffix();

// The system temporary folder: $TMPDIR when set and not empty, else "/tmp".
std::string system_temp_dir();

// A fresh "lumacrest_word_img_{suffix}.png" in the temporary folder; creates nothing.
std::string temp_image_path();

// A fresh "lumacrest_ps_{suffix}.ps1" in the temporary folder; creates nothing.
std::string temp_script_path();

}  // namespace image_export
