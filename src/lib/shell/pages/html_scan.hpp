#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

// A <script> or <style> element found in an HTML document, by byte offsets.
struct RawTextElement {
  std::string name;           // "script" or "style", lower case
  std::size_t tag_begin = 0;  // the "<" of the start tag
  std::size_t name_end = 0;   // just after the tag name: where an attribute can be inserted
  std::size_t content_begin = 0;
  std::size_t content_end = 0;  // the "<" of the end tag, or the end of the document
  bool has_src = false;         // a script that loads a file (not inline)

  std::string_view content(std::string_view html) const {
    return html.substr(content_begin, content_end - content_begin);
  }
};

// The script and style elements of `html` in document order. Follows the tokenizer's
// rules that matter for finding them: comments, doctype and end tags are skipped,
// attribute values may hold ">", and the content of raw-text elements (script, style,
// textarea, title, ...) is not scanned for tags.
std::vector<RawTextElement> find_script_and_style_elements(std::string_view html);

}  // namespace shell
