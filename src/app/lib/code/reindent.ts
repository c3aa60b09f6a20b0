// Two simple re-indenters for texts the formatter cannot (or may not) handle.

const COLON_BLOCK_START = /^(class|def|if|elif|else|for|while|try|except|finally|with)\b/;
const DEDENT_WORDS = new Set(["else", "elif", "except", "finally"]);

/** Python-like text: restores lost colons and indents 4 spaces per open block. */
export function reindentColonBlocks(text: string): string {
  const joined = text.replace(/\b(self|cls)\s+\.\s*/g, "$1.");
  const withColons = joined.split("\n").map((line) => {
    const trimmed = line.trim();
    if (!COLON_BLOCK_START.test(trimmed) || trimmed.endsWith(":")) return line;
    const leading = /^\s*/.exec(line)?.[0] ?? "";
    return `${leading}${trimmed}:`;
  });

  let level = 0;
  return withColons
    .map((line) => {
      const trimmed = line.trim();
      if (trimmed === "") return "";
      const firstWord = trimmed.split(/\s/)[0].replace(/:$/, "");
      if (DEDENT_WORDS.has(firstWord)) level = Math.max(0, level - 1);
      const out = " ".repeat(4 * level) + trimmed;
      if (trimmed.endsWith(":")) level += 1;
      return out;
    })
    .join("\n");
}

/** Bracketed text: 2 spaces per level, opened by a line ending in { ( [ or :, closed by } ] ). */
export function reindentBrackets(text: string): string {
  let level = 0;
  return text
    .split("\n")
    .map((line) => {
      const trimmed = line.trim();
      if (trimmed === "") return "";
      if ("}])".includes(trimmed[0])) level = Math.max(0, level - 1);
      const out = "  ".repeat(level) + trimmed;
      if ("{([:".includes(trimmed[trimmed.length - 1])) level += 1;
      return out;
    })
    .join("\n");
}
