import { describe, expect, it } from "vitest";
import { keywordCount, keywordListLength, looksLikeCode, patternCount, patternListLength } from "./looks-like-code";

describe("looksLikeCode", () => {
  const quotedReply = [
    "On Monday Ann wrote:",
    "> function load() {",
    ">   return fetch(url);",
    "> }",
    "Thanks, that works for me.",
    "I will send the rest later.",
    "See you at the meeting.",
    "Best wishes",
    "Bob",
    "Sent from my phone",
  ].join("\n");

  it.each([
    ["a single line", "const x = compute(1, 2);", false],
    ["two one-letter assignments", "a = 1\nb = 2", false],
    ["three lines, the third a print call", "a = 1\nb = 2\nprint(a)", true],
    ["blank lines do not count as lines", "a = 1\n\n   \nb = 2", false],
    ["a quoted reply, 3 of 10 lines quoted", quotedReply, false],
    ["1 of 4 lines quoted (exactly 0.25) goes on", "> see below\nfunction f() {\n  return 1;\n}", true],
    ["prose with 'if'", "We met at the cafe.\nIf it rains, we stay home.", false],
    ["prose with numbers and a time", "The train leaves at 10.30 today.\nPlatform 4, coach B.", false],
    ["JavaScript", "const add = (a, b) => {\n  return a + b;\n};\nconsole.log(add(1, 2));", true],
    ["Python", "def greet(name):\n    print(f\"Hello {name}\")\n\ngreet('Ann')", true],
    ["Python without brackets", "for item in items:\n    total += item", true],
    ["Rust", 'fn main() {\n    let x = 5;\n    println!("{}", x);\n}', true],
    ["C", '#include <stdio.h>\nint main(void) {\n  printf("hi\\n");\n  return 0;\n}', true],
    ["SQL", "SELECT name, email\nFROM users\nWHERE active = 1;", true],
    ["shell commands", "npm install\nnpx vite build", false],
    ["a markdown list", "- apples\n- pears\n- plums", false],
  ])("%s", (_name, text, expected) => {
    expect(looksLikeCode(text)).toBe(expected);
  });
});

describe("keywordCount", () => {
  it("has 134 entries and 20 patterns", () => {
    expect(keywordListLength).toBe(134);
    expect(patternListLength).toBe(20);
  });

  it.each([
    ["'if' in prose, case ignored", "What If", 1],
    ["'True' counts for 'true' and for 'True'", "True", 2],
    ["'delete' and 'DELETE' each match both spellings", "delete DELETE", 4],
    ["a listed-twice entry counts twice", "import", 2],
    ["whole words only", "classic ifs letter", 0],
    ["'<div' needs a word character before it", "<div>", 0],
    ["'<div' after a word character", "a<div>", 1],
    ["'std::' needs a word character after it", "std:: x", 0],
    ["'std::' before a word", "std::vector", 1],
  ])("%s", (_name, text, expected) => {
    expect(keywordCount(text)).toBe(expected);
  });
});

describe("patternCount", () => {
  it.each([
    ["plain words", "hello world", 0],
    ["each pattern at most once", "a;b;c;d", 1],
    ["!= alone is one pattern", "a != b", 1],
    ["!== also holds ==", "a !== b", 2],
    ["a dotted call holds three", "x.y(", 2],
    ["a version number", "v 1.25", 3],
  ])("%s", (_name, text, expected) => {
    expect(patternCount(text)).toBe(expected);
  });
});
