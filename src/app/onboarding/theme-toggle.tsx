import { Moon, Sun } from "lucide-react";
import { useState } from "react";
import { useI18n } from "../lib/i18n";

/** Flips the class `dark` on the document root; nothing is stored. */
export function ThemeToggle() {
  const { t } = useI18n();
  const [dark, setDark] = useState(() => document.documentElement.classList.contains("dark"));
  return (
    <button
      type="button"
      aria-label={dark ? t("lightMode") : t("darkMode")}
      onClick={() => setDark(document.documentElement.classList.toggle("dark"))}
      className="absolute top-6 right-6 flex size-9 items-center justify-center rounded-lg border border-zinc-200 text-zinc-600 hover:bg-zinc-100 dark:border-zinc-800 dark:text-zinc-300 dark:hover:bg-zinc-900"
    >
      {dark ? <Sun aria-hidden className="size-4" /> : <Moon aria-hidden className="size-4" />}
    </button>
  );
}
