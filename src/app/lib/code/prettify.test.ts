import { describe, expect, it, vi } from "vitest";
import { formatWithPrettier } from "./formatter";
import { prettify, type Formatter } from "./prettify";

const failing: Formatter = () => Promise.reject(new Error("SyntaxError"));

describe("prettify", () => {
  it.each([
    ["JavaScript", "const a = {\nb: 1\n}", "babel"],
    ["TypeScript", "interface A {\nb: string\n}", "babel"],
    ["HTML", "Hello<div>x</div>", "html"],
    ["CSS", "a{color:red}", "css"],
    ["Rust", "fn main() {\nlet x = 1;\n}", "babel"],
    ["SQL", "UPDATE t SET a = 1", "babel"],
    ["Code", "x <- y", "babel"],
  ])("%s text goes to the %s parser, and its output replaces the text", async (_label, text, parser) => {
    const format = vi.fn<Formatter>().mockResolvedValue("formatted");
    expect(await prettify(text, format)).toBe("formatted");
    expect(format).toHaveBeenCalledWith(text, parser);
  });

  it("a Python text never asks the formatter and is re-indented by colon blocks", async () => {
    const format = vi.fn<Formatter>();
    expect(await prettify("def f(x)\nreturn x", format)).toBe("def f(x):\n    return x");
    expect(format).not.toHaveBeenCalled();
  });

  it("a formatter failure falls back to the bracket re-indenter", async () => {
    expect(await prettify("fn main() {\nlet x = 1;\n}", failing)).toBe("fn main() {\n  let x = 1;\n}");
  });
});

describe("formatWithPrettier", () => {
  it.each([
    ["babel", "const a={b:1}", "const a = { b: 1 };\n"],
    ["css", "a{color:red}", "a {\n  color: red;\n}\n"],
    ["html", "<ul><li>one</li></ul>", "<ul>\n  <li>one</li>\n</ul>\n"],
  ] as const)("formats with the %s parser", async (parser, input, expected) => {
    expect(await formatWithPrettier(input, parser)).toBe(expected);
  });

  it("rejects text its parser cannot read", async () => {
    await expect(formatWithPrettier("fn main() { let x = 1; }", "babel")).rejects.toThrow();
  });
});
