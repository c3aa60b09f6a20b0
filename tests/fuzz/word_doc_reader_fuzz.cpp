// libFuzzer target: the reader of the Word list script's output.
// Properties: no crash or sanitizer report; every failure carries its place; whatever
// reads successfully is written back and read again to the same list.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "export/word_doc.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto docs = image_export::parse_word_doc_list(text);
  if (!docs) {
    if (docs.error_text().find(" at line ") == std::string::npos) {
      std::fprintf(stderr, "error without a place: %s\n", docs.error_text().c_str());
      std::abort();
    }
    return 0;
  }
  const std::string written = image_export::word_doc_list_to_json(docs.value());
  auto reread = image_export::parse_word_doc_list(written);
  if (!reread || reread.value() != docs.value()) {
    std::fprintf(stderr, "round trip changed the list: %s\n", written.c_str());
    std::abort();
  }
  return 0;
}
