/*
 * Tests find_script_and_style_elements, which reports script and style elements with offsets into
 * the HTML. scan turns each result into a name, content sliced from the same text and a has_src
 * flag, so a case can compare a whole list at once. The case table checks what counts as an
 * element, with tags inside comments, attribute values and other raw text left out, while the
 * second test checks the offsets directly.
 */
#include "shell/pages/html_scan.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The defaulted == lets EXPECT_EQ compare vectors, and the operator<< below prints them when a
// case fails.
struct Seen {
  std::string name;
  std::string content;
  bool has_src;
  bool operator==(const Seen&) const = default;
};

std::vector<Seen> scan(std::string_view html) {
  std::vector<Seen> seen;
  for (const auto& element : shell::find_script_and_style_elements(html)) {
    // content takes the HTML again because each element holds offsets, not text; passing different
    // text would slice the wrong bytes.
    seen.push_back({element.name, std::string(element.content(html)), element.has_src});
  }
  return seen;
}

std::ostream& operator<<(std::ostream& out, const Seen& seen) {
  return out << seen.name << "{" << seen.content << "}" << (seen.has_src ? " src" : "");
}

TEST(HtmlScan, FindsScriptsAndStylesAsTheTokenizerWould) {
  const struct {
    std::string_view html;
    std::vector<Seen> expected;
  } cases[] = {
      {"<script>a()</script><style>b{}</style>",
       {{"script", "a()", false}, {"style", "b{}", false}}},
      {"<script type=\"module\" src=\"/x.js\"></script>", {{"script", "", true}}},
      {"<SCRIPT SRC=/x.js></SCRIPT><Style>p{}</sTyLe >",
       {{"script", "", true}, {"style", "p{}", false}}},
      // Tags inside comments, attribute values and raw text are not elements.
      {"<!-- <script>no()</script> --><p>", {}},
      {"<div title=\"a>b<script>no()</script>\"></div>", {}},
      {"<div title='<style>'>", {}},
      {"<script>if (a < b) document.write('<style>x</style>')</script>",
       {{"script", "if (a < b) document.write('<style>x</style>')", false}}},
      {"<title><script>no()</script></title><style>s</style>", {{"style", "s", false}}},
      {"<textarea><style>no</style></textarea>", {}},
      // The end tag needs a delimiter after its name.
      {"<script>a = '</scripts>'; b()</script>", {{"script", "a = '</scripts>'; b()", false}}},
      // Only an attribute named src makes a script external.
      {"<script data-src=\"x\">c()</script>", {{"script", "c()", false}}},
      {"<scripty>not a script</scripty>", {}},
      // An unterminated element runs to the end of the document.
      {"<style>open", {{"style", "open", false}}},
      {"<!doctype html><?xml x?></p><script>d()</script>", {{"script", "d()", false}}},
      {"a < b <3 <", {}},
  };
  // The input is streamed after a failure so the failing case can be identified.
  for (const auto& c : cases) EXPECT_EQ(scan(c.html), c.expected) << c.html;
}

TEST(HtmlScan, OffsetsPointAtTheTagName) {
  const std::string html = "<p>x</p><style media=print>s</style>";
  const auto elements = shell::find_script_and_style_elements(html);
  ASSERT_EQ(elements.size(), 1u);
  EXPECT_EQ(elements[0].tag_begin, html.find("<style"));
  // name_end is tag_begin + 6, the length of "<style", so it stops before the space and
  // attributes.
  EXPECT_EQ(elements[0].name_end, html.find("<style") + 6);
  // content_end is where the end tag begins, not where it ends.
  EXPECT_EQ(html.substr(elements[0].content_end, 8), "</style>");
}

}  // namespace
