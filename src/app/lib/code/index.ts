export { looksLikeCode, keywordCount, patternCount } from "./looks-like-code";
export { detectLanguage, type LanguageLabel } from "./detect-language";
export { reindentBrackets, reindentColonBlocks } from "./reindent";
export { prettify, parserFor, type Formatter, type FormatterParser } from "./prettify";
