// Decides whether recognised text is source code. The keyword list keeps its duplicates
// and case variants on purpose: each entry adds its own matches to the keyword count.

const KEYWORDS: readonly string[] = [
  "function",
  "const",
  "let",
  "var",
  "import",
  "export",
  "default",
  "class",
  "extends",
  "implements",
  "interface",
  "type",
  "enum",
  "def",
  "if",
  "elif",
  "else",
  "for",
  "while",
  "do",
  "switch",
  "case",
  "break",
  "continue",
  "return",
  "throw",
  "try",
  "catch",
  "finally",
  "async",
  "await",
  "yield",
  "new",
  "this",
  "super",
  "typeof",
  "instanceof",
  "void",
  "delete",
  "in",
  "of",
  "import",
  "from",
  "require",
  "module",
  "package",
  "namespace",
  "using",
  "struct",
  "record",
  "sealed",
  "abstract",
  "virtual",
  "override",
  "static",
  "readonly",
  "private",
  "public",
  "protected",
  "fn",
  "let",
  "mut",
  "impl",
  "trait",
  "struct",
  "enum",
  "pub",
  "printf",
  "scanf",
  "cout",
  "cin",
  "std::",
  "int",
  "float",
  "double",
  "char",
  "bool",
  "string",
  "void",
  "null",
  "undefined",
  "true",
  "false",
  "nil",
  "None",
  "True",
  "False",
  "<html",
  "<div",
  "<span",
  "<body",
  "<head",
  "<script",
  "npm",
  "yarn",
  "pnpm",
  "npx",
  "SELECT",
  "FROM",
  "WHERE",
  "INSERT",
  "UPDATE",
  "DELETE",
  "CREATE",
  "TABLE",
  "ALTER",
  "DROP",
  "JOIN",
  "INNER",
  "LEFT",
  "RIGHT",
  "print",
  "range",
  "len",
  "input",
  "open",
  "self",
  "cls",
  "raise",
  "with",
  "as",
  "pass",
  "lambda",
  "yield",
  "global",
  "nonlocal",
  "assert",
  "del",
  "not",
  "and",
  "or",
  "is",
  "async",
  "await",
];

// Entries go into the pattern unescaped, between two word boundaries. JavaScript's \b is
// ASCII-only, so "<html" matches only after a word character and "std::" only before one.
const KEYWORD_PATTERNS: readonly RegExp[] = KEYWORDS.map((word) => new RegExp(`\\b${word}\\b`, "gi"));

const CODE_PATTERNS: readonly RegExp[] = [
  /[{};]/,
  /=>/,
  /->/,
  /::/,
  /===?/,
  /!==?/,
  /&&/,
  /\|\|/,
  /`[^`]+`/,
  /\/\/.*$/m,
  /\/\*[\s\S]*\*\//,
  /#.*$/m,
  /^\s*@\w+/m,
  /^\s*-\s/m,
  /\$\{/,
  /\.\w+\(/,
  /\w+\.\w+/,
  /\d+\.\d+/,
  /["'][^"']*["']/,
  /\b\d+\b/,
];

export const keywordListLength = KEYWORDS.length;
export const patternListLength = CODE_PATTERNS.length;

/** Sum over the keyword list of each entry's case-blind whole-word matches in the text. */
export function keywordCount(text: string): number {
  let count = 0;
  for (const pattern of KEYWORD_PATTERNS) count += text.match(pattern)?.length ?? 0;
  return count;
}

/** How many of the code patterns match the text somewhere (each at most once). */
export function patternCount(text: string): number {
  return CODE_PATTERNS.filter((pattern) => pattern.test(text)).length;
}

export function looksLikeCode(text: string): boolean {
  const lines = text.split("\n").filter((line) => line.trim() !== "");
  const n = lines.length;
  if (n < 2) return false;

  // A quoted e-mail reply is prose, however much punctuation it carries.
  const quoted = lines.filter((line) => line.trim().startsWith(">")).length;
  if (quoted / n > 0.25) return false;

  const k = keywordCount(text);
  const p = patternCount(text);
  const indented = lines.some((line) => /^\s{2,}/.test(line));
  const brackets = /[{}()]/.test(text);
  const assignment = /=(?!=)/.test(text);
  const colonEnd = lines.some((line) => line.trim().endsWith(":"));
  const commentMark = /\/\/|#/.test(text);
  const functionWord = /\b(function|def|fn)\b/.test(text);
  const call = /\w+\s*\(/.test(text);

  return (
    (functionWord && brackets) ||
    (functionWord && indented) ||
    (k >= 2 && (brackets || assignment)) ||
    (commentMark && k >= 1) ||
    (colonEnd && indented && k >= 1) ||
    (call && indented && k >= 1) ||
    (call && assignment && n >= 3) ||
    (k >= 1 && indented && brackets) ||
    (k >= 1 && assignment && n >= 3) ||
    (indented && p >= 2 && n >= 3) ||
    (p >= 4 && k >= 1)
  );
}
