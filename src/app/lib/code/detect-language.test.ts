import { describe, expect, it } from "vitest";
import { detectLanguage } from "./detect-language";

describe("detectLanguage", () => {
  it.each([
    ["JavaScript", "const add = (a, b) => {\n  return a + b;\n};"],
    ["JavaScript", "export default function App() {\n  return null;\n}"],
    ["Python", "def greet(name):\n    print(name)"],
    ["Python", "SELECT name FROM users"], // the case-blind rule sees "FROM" first
    ["Python", "DEF main"],
    ["Rust", "fn main() {\n    let x = 5;\n}"],
    ["C/C++", '#include <stdio.h>\nint main() {\n  printf("hi");\n}'],
    ["C/C++", "int count = 0;"],
    ["C/C++", "std::vector<int> v;"],
    ["Java", "private int count;\nprotected void reset() {}"],
    ["C#", "using System;\nnamespace Demo { }"],
    ["HTML", "Hello<div>world</div>"],
    ["Code", "<html>\n  <body>\n    <div>hi</div>\n  </body>\n</html>"], // no word character before "<"
    ["SQL", "UPDATE users SET active = 0"],
    ["CSS", "a{color:red}"],
    ["Code", "body {\n  color: red;\n}"], // a blank before "{" is no word boundary
    ["TypeScript", "interface User {\n  name: string;\n}"],
    ["Code", "x <- read.csv(path)"],
  ])("%s: %j", (label, text) => {
    expect(detectLanguage(text)).toBe(label);
  });
});
