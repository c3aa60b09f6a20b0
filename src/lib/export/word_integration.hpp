#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "export/word_doc.hpp"
#include "shell/result.hpp"

namespace image_export {

// One insertion, handed to the blocking pool.
struct InsertJob {
  std::string data_url;
  std::string file_path;  // the document's full name as the list reported it
  uint32_t page_number = 0;
};

// Runs the list script (blocking). Success: the script's trimmed output.
shell::Result<std::string> list_word_docs_task();

// The documents in the list script's output: none for an empty output or "[]".
// Error: "Failed to parse Word docs: " + the reader's error text.
shell::Result<std::vector<WordDoc>> word_docs_from_output(std::string_view output);

// Decodes the picture, writes it to a fresh temporary file, runs the insertion script
// with the document path, the picture path and the page, and deletes the picture again
// on every way out (blocking). Errors: "Invalid image data: ...", "Failed to write temp
// image: ...", "Temp image path is not valid UTF-8", the runner's failure texts ("Word no
// abierto", "Documento no encontrado", ...), the rest of an "ERROR:" line, or
// "Unexpected result: " + any output other than "OK".
shell::Status insert_into_word_worker(const InsertJob& job);

}  // namespace image_export
