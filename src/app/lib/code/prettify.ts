// Re-formats a code text: the source-code formatter where it has a parser for the language,
// else (or when it fails) one of the re-indenters. Never fails itself.
import { detectLanguage, type LanguageLabel } from "./detect-language";
import { reindentBrackets, reindentColonBlocks } from "./reindent";

export type FormatterParser = "babel" | "html" | "css";

/** Formats a text with one parser, or rejects. */
export type Formatter = (text: string, parser: FormatterParser) => Promise<string>;

/** The formatter's parser for a language; Python has none. */
export function parserFor(label: LanguageLabel): FormatterParser | undefined {
  switch (label) {
    case "Python":
      return undefined;
    case "HTML":
      return "html";
    case "CSS":
      return "css";
    default:
      return "babel";
  }
}

export async function prettify(text: string, format: Formatter): Promise<string> {
  const label = detectLanguage(text);
  const parser = parserFor(label);
  if (parser) {
    try {
      return await format(text, parser);
    } catch {
      // falls back to the re-indenters below
    }
  }
  return label === "Python" ? reindentColonBlocks(text) : reindentBrackets(text);
}
