/*
 * Turns a list of documents back into compact JSON, one object per document with the keys name,
 * path and pages in that order. Strings are escaped byte by byte. The output is in the object form
 * that parse_word_doc_list reads back into the same records.
 */
#include "export/word_doc.hpp"
#include "shell/encoding/hex.hpp"

namespace image_export {
namespace {

void write_json_string(std::string& out, std::string_view text) {
  out.push_back('"');
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (byte < 0x20) {
          out += "\\u00";
          out.push_back(shell::hex_digit(byte >> 4));
          out.push_back(shell::hex_digit(byte));
        } else {
          out.push_back(c);
        }
    }
  }
  out.push_back('"');
}

void write_word_doc(std::string& out, const WordDoc& doc) {
  out += "{\"name\":";
  write_json_string(out, doc.name);
  out += ",\"path\":";
  write_json_string(out, doc.path);
  out += ",\"pages\":";
  out += std::to_string(doc.pages);
  out.push_back('}');
}

}  // namespace

std::string word_doc_list_to_json(const std::vector<WordDoc>& docs) {
  std::string out = "[";
  for (std::size_t i = 0; i < docs.size(); ++i) {
    if (i > 0) out.push_back(',');
    write_word_doc(out, docs[i]);
  }
  out.push_back(']');
  return out;
}

}  // namespace image_export
