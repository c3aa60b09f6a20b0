/*
 * Finds script and style elements of HTML by byte offsets without building a tree. The loop jumps
 * between "<" characters, skipping comments, declarations, processing instructions and end tags.
 * read_start_tag walks attributes, so a ">" inside a quoted value does not end a tag. For raw-text
 * elements, find_end_tag skips past their content, so text inside a script or textarea is never
 * read as a tag.
 */
#include "shell/pages/html_scan.hpp"

#include <array>

namespace shell {
namespace {

bool is_ascii_alpha(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}
char to_lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = to_lower(c);
  return out;
}

// `prefix` must already be lower case; only `text` is folded.
bool starts_with_nocase(std::string_view text, std::size_t at, std::string_view prefix) {
  if (at > text.size() || text.size() - at < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (to_lower(text[at + i]) != prefix[i]) return false;
  }
  return true;
}

// Elements whose content is text up to their own end tag.
bool is_raw_text(std::string_view name) {
  // All nine are skipped as raw text, but only script and style are reported.
  static constexpr std::array<std::string_view, 9> kNames = {
      "script", "style", "textarea", "title", "xmp", "iframe", "noembed", "noframes", "plaintext"};
  for (auto candidate : kNames) {
    if (candidate == name) return true;
  }
  return false;
}

// The offset of the "<" of "</name" followed by a delimiter, at or after `from`.
std::size_t find_end_tag(std::string_view html, std::size_t from, std::string_view name) {
  // After a failed candidate the search resumes two bytes on, so "</scripts>" inside a script is
  // passed over; "</style >" matches because a space follows. With no end tag, the content runs to
  // the document's end.
  std::size_t at = from;
  while ((at = html.find("</", at)) != std::string_view::npos) {
    const std::size_t after = at + 2 + name.size();
    if (starts_with_nocase(html, at + 2, name) && (after >= html.size() || is_space(html[after]) ||
                                                   html[after] == '/' || html[after] == '>')) {
      return at;
    }
    at += 2;
  }
  return html.size();
}

struct StartTag {
  std::string name;
  std::size_t name_end = 0;
  std::size_t end = 0;  // just after ">" (or the end of the document)
  bool has_src = false;
};

// Reads the start tag whose "<" is at `begin` (followed by a letter).
StartTag read_start_tag(std::string_view html, std::size_t begin) {
  StartTag tag;
  // The name ends at white space, "/" or ">" and is lower-cased: "<SCRIPT/src=x>" gives "script".
  std::size_t at = begin + 1;
  while (at < html.size() && !is_space(html[at]) && html[at] != '/' && html[at] != '>') ++at;
  tag.name = lower(html.substr(begin + 1, at - begin - 1));
  tag.name_end = at;
  while (at < html.size()) {
    const char c = html[at];
    if (c == '>') {
      tag.end = at + 1;
      return tag;
    }
    if (is_space(c) || c == '/') {
      ++at;
      continue;
    }
    // Attribute name, then an optional "=" and value.
    const std::size_t name_begin = at;
    ++at;  // a leading "=" belongs to the name
    while (at < html.size() && !is_space(html[at]) && html[at] != '/' && html[at] != '>' &&
           html[at] != '=') {
      ++at;
    }
    // Any attribute named src in any case counts, with or without a value.
    if (lower(html.substr(name_begin, at - name_begin)) == "src") tag.has_src = true;
    std::size_t look = at;
    while (look < html.size() && is_space(html[look])) ++look;
    // A valueless attribute: the loop goes on from just after its name.
    if (look >= html.size() || html[look] != '=') continue;
    at = look + 1;
    while (at < html.size() && is_space(html[at])) ++at;
    if (at >= html.size()) break;
    // A quoted value ends at the matching quote, so ">" inside it is skipped; an unclosed quote
    // runs to the end. Unquoted values end at white space or ">".
    if (html[at] == '"' || html[at] == '\'') {
      const std::size_t close = html.find(html[at], at + 1);
      at = close == std::string_view::npos ? html.size() : close + 1;
    } else {
      while (at < html.size() && !is_space(html[at]) && html[at] != '>') ++at;
    }
  }
  // An unclosed tag spans the rest of the document.
  tag.end = html.size();
  return tag;
}

}  // namespace

std::vector<RawTextElement> find_script_and_style_elements(std::string_view html) {
  std::vector<RawTextElement> found;
  std::size_t at = 0;
  while ((at = html.find('<', at)) != std::string_view::npos) {
    if (html.compare(at, 4, "<!--") == 0) {
      const std::size_t close = html.find("-->", at + 4);
      // An unclosed comment ends the scan; nothing after it is reported.
      if (close == std::string_view::npos) break;
      at = close + 3;
      continue;
    }
    const char next = at + 1 < html.size() ? html[at + 1] : '\0';
    if (next == '!' || next == '?' || next == '/') {
      const std::size_t close = html.find('>', at + 1);
      if (close == std::string_view::npos) break;
      at = close + 1;
      continue;
    }
    // A "<" not followed by a letter is text, as in "a < b": advance one byte.
    if (!is_ascii_alpha(next)) {
      ++at;
      continue;
    }
    StartTag tag = read_start_tag(html, at);
    if (!is_raw_text(tag.name)) {
      at = tag.end;
      continue;
    }
    // plaintext has no end tag, so its content is everything that follows.
    const std::size_t content_end =
        tag.name == "plaintext" ? html.size() : find_end_tag(html, tag.end, tag.name);
    if (tag.name == "script" || tag.name == "style") {
      found.push_back(RawTextElement{tag.name, at, tag.name_end, tag.end, content_end,
                                     tag.name == "script" && tag.has_src});
    }
    // Resumes at the end tag's "<", which the next pass skips as an end tag.
    at = content_end;
  }
  return found;
}

}  // namespace shell
