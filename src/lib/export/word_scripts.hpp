#pragma once

#include <string_view>

namespace image_export {

// Prints the documents open in the running Word as a compact JSON array of
// {name, path, pages} ("[]" when Word is not running or has no document). Exit code 0.
// Declares one parameter, Dummy, which nothing passes.
extern const std::string_view list_word_docs_script;

// Parameters FilePath, ImagePath, PageNumber. Activates the open document whose full name
// (trimmed, composed, letter case ignored) is FilePath, else the first whose name is
// FilePath's file name, goes to the page and inserts the picture file inline. Prints "OK";
// "ERROR:Word no abierto" or "ERROR:Documento no encontrado" with exit code 1.
extern const std::string_view insert_into_word_script;

}  // namespace image_export
