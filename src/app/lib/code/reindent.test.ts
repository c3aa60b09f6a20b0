import { describe, expect, it } from "vitest";
import { reindentBrackets, reindentColonBlocks } from "./reindent";

describe("reindentColonBlocks", () => {
  it.each([
    [
      "adds lost colons, indents 4 spaces, else goes one level back",
      "def greet(name)\nif name\nprint(name)\nelse\nprint('nobody')",
      "def greet(name):\n    if name:\n        print(name)\n    else:\n        print('nobody')",
    ],
    ["a one-line if gets a further colon and opens a level", "if x: return 1\ny = 2", "if x: return 1:\n    y = 2"],
    [
      "lines after a block keep its indentation",
      "for i in range(3):\nprint(i)\nprint('done')",
      "for i in range(3):\n    print(i)\n    print('done')",
    ],
    [
      "joins spaced attribute access on self and cls",
      "class A:\ndef f(self):\nself . name = cls .count",
      "class A:\n    def f(self):\n        self.name = cls.count",
    ],
    [
      "blank lines stay empty; trailing blanks of a header are dropped",
      "try  \n\n  x()\nexcept ValueError\npass\nfinally\ndone()",
      "try:\n\n    x()\nexcept ValueError:\n    pass\nfinally:\n    done()",
    ],
    ["the level never goes below 0", "else\nx", "else:\n    x"],
  ])("%s", (_name, input, expected) => {
    expect(reindentColonBlocks(input)).toBe(expected);
  });
});

describe("reindentBrackets", () => {
  it.each([
    [
      "2 spaces per level for braces and brackets",
      "function f() {\nif (x) {\nreturn [\n1,\n2\n]\n}\n}",
      "function f() {\n  if (x) {\n    return [\n      1,\n      2\n    ]\n  }\n}",
    ],
    ["a colon at the end opens a level", "case 1:\nbreak;", "case 1:\n  break;"],
    ["extra closers never go below 0", "}\n}\nx", "}\n}\nx"],
    ["existing indentation is replaced, blank lines emptied", "    a(\n        b\n   \n)", "a(\n  b\n\n)"],
  ])("%s", (_name, input, expected) => {
    expect(reindentBrackets(input)).toBe(expected);
  });
});
