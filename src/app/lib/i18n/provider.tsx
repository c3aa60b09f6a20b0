import { createContext, useCallback, useContext, useEffect, useMemo, useState, type ReactNode } from "react";
import { localStore } from "../settings";
import { readStoredLang, storeLang, translate, type Lang, type TextKey, type TextVars } from "./translate";

export interface I18nValue {
  lang: Lang;
  t: (key: TextKey, vars?: TextVars) => string;
  setLang: (lang: Lang) => void;
}

const I18nContext = createContext<I18nValue | null>(null);

/** Holds the interface language of one page and publishes it, with the lookup, to everything below. */
export function I18nProvider({ children }: { children?: ReactNode }) {
  const [lang, setLangState] = useState<Lang>(() => readStoredLang(localStore()));

  // Also runs once on first show, so a missing or unknown stored value is rewritten.
  useEffect(() => {
    storeLang(localStore(), lang);
    document.documentElement.lang = lang;
  }, [lang]);

  // `t` changes only with the language and `setLang` never, so lists derived from them stay put.
  const t = useCallback((key: TextKey, vars?: TextVars) => translate(lang, key, vars), [lang]);
  const setLang = useCallback((next: Lang) => setLangState(next), []);
  const value = useMemo(() => ({ lang, t, setLang }), [lang, t, setLang]);

  return <I18nContext.Provider value={value}>{children}</I18nContext.Provider>;
}

export function useI18n(): I18nValue {
  const value = useContext(I18nContext);
  if (!value) throw new Error("useI18n must be used within I18nProvider");
  return value;
}
