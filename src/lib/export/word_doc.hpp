#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "shell/result.hpp"

namespace image_export {

// One document open in Word, as the list script reports it and the pages receive it.
struct WordDoc {
  std::string name;  // Word's Name
  std::string path;  // Word's FullName; the pages send it back as filePath
  uint32_t pages = 0;

  bool operator==(const WordDoc&) const = default;
};

// What the reader's messages say was expected where a document stood.
inline constexpr std::string_view word_doc_expecting = "struct WordDoc";

// Reads the list script's output (UTF-8): one strict JSON array whose elements are
// {"name", "path", "pages"} objects (keys in any order, other keys skipped) or
// [name, path, pages] arrays. Error: the first problem met, as
// "<message> at line L column C", for example
// "missing field `path` at line 1 column 24".
shell::Result<std::vector<WordDoc>> parse_word_doc_list(std::string_view text);

// The compact JSON array of the list, keys in the order name, path, pages.
std::string word_doc_list_to_json(const std::vector<WordDoc>& docs);

}  // namespace image_export
