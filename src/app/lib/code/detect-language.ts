// Names the language of a code text: the first expression that matches wins, so the order
// matters (a case-blind "FROM" makes an SQL query "Python" before the SQL rule is tried).

export type LanguageLabel =
  "JavaScript" | "Python" | "Rust" | "C/C++" | "Java" | "C#" | "HTML" | "SQL" | "CSS" | "TypeScript" | "Code";

// JavaScript's \b is ASCII-only and needs a word character on one side, so an alternative that
// starts or ends with "<", "@", "#", "{", "::" or "=>" matches only next to a word character.
const RULES: readonly (readonly [LanguageLabel, RegExp])[] = [
  ["JavaScript", /\b(function|const|let|var|import|export|class|extends|=>)\b[\s\S]*\{/],
  ["Python", /\b(def|class|import|from|as|return|if|elif|else|for|while|try|except)\b/i],
  ["Rust", /\b(fn|let|mut|impl|trait|struct|enum|pub|use|mod)\b/],
  ["C/C++", /\b(int\s+\w+\s*=\s*|printf|scanf|#include|std::)\b/],
  ["Java", /\b(public\s+(class|static|void)|private|protected|import\s+java\.)\b/],
  ["C#", /\b(using\s+(System|Microsoft)|namespace|class\s+\w+\s*\{)\b/],
  ["HTML", /\b(<!DOCTYPE|<html|<head|<body|<div|<script)\b/i],
  ["SQL", /\b(SELECT|FROM|WHERE|INSERT|UPDATE|DELETE|CREATE|TABLE)\b/],
  ["CSS", /\b(@import|@media|@keyframes|\{[^}]*:[^}]*\})/],
  ["TypeScript", /\b(interface|type|const|enum|export|import)\s/],
];

export function detectLanguage(text: string): LanguageLabel {
  for (const [label, pattern] of RULES) if (pattern.test(text)) return label;
  return "Code";
}
