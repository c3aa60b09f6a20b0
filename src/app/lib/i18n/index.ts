export { I18nProvider, useI18n, type I18nValue } from "./provider";
export {
  LANG_STORAGE_KEY,
  dictionaries,
  fillPlaceholders,
  isLang,
  readStoredLang,
  translate,
  type Dictionary,
  type Lang,
  type TextKey,
  type TextVars,
} from "./translate";
export { es } from "./es";
export { en } from "./en";
