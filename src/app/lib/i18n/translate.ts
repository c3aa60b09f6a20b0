// Language choice and text lookup, free of React so it can be used and tested anywhere.
import { en } from "./en";
import { es, type Dictionary, type TextKey } from "./es";

export type Lang = "es" | "en";

/** Local-storage key of the chosen interface language. */
export const LANG_STORAGE_KEY = "lumacrest_lang";

export const dictionaries: Readonly<Record<Lang, Dictionary>> = { es, en };

/** Values substituted for "{name}" placeholders. */
export type TextVars = Readonly<Record<string, unknown>>;

export function isLang(value: unknown): value is Lang {
  return value === "es" || value === "en";
}

/** The language stored under `lumacrest_lang`; anything but "es" or "en" (or no value) reads as "en". */
export function readStoredLang(storage: Pick<Storage, "getItem"> | undefined): Lang {
  let stored: string | null = null;
  try {
    stored = storage?.getItem(LANG_STORAGE_KEY) ?? null;
  } catch {
    // Storage can be unavailable (disabled, sandboxed); the default language still works.
  }
  return isLang(stored) ? stored : "en";
}

/** Stores the language; a refused write (storage full or disabled) is logged and otherwise ignored. */
export function storeLang(storage: Pick<Storage, "setItem"> | undefined, lang: Lang): void {
  try {
    storage?.setItem(LANG_STORAGE_KEY, lang);
  } catch (err) {
    console.warn("could not store the interface language", err);
  }
}

/**
 * Fills "{name}" placeholders, entry by entry in the object's own order. Every occurrence is
 * replaced, as plain text (a value holding "$&" or "{x}" is inserted as written).
 */
export function fillPlaceholders(text: string, vars?: TextVars): string {
  if (!vars) return text;
  let out = text;
  for (const [name, value] of Object.entries(vars)) {
    out = out.split(`{${name}}`).join(String(value));
  }
  return out;
}

/** The text of `key` in `lang`, or the key itself when the dictionary has no such entry. */
export function translate(lang: Lang, key: string, vars?: TextVars): string {
  const dict: Readonly<Record<string, string>> = dictionaries[lang];
  const text = Object.hasOwn(dict, key) ? dict[key] : key;
  return fillPlaceholders(text, vars);
}

export type { Dictionary, TextKey };
