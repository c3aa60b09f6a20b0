import { ChevronRight, X } from "lucide-react";
import { useEffect, useState, type ReactNode } from "react";
import { hideToBackground, quitApp, setBackgroundMode } from "../lib/background";
import { isDesktop, pickFolder } from "../lib/desktop";
import { useI18n, type Lang } from "../lib/i18n";
import { readSetting, removeSetting, writeSetting } from "../lib/settings";
import { storageKeys } from "../lib/storage";
import { BackgroundShortcutModal } from "../shortcut/background-shortcut-modal";
import { Switch } from "./switch";

export interface SettingsPanelProps {
  dark: boolean;
  onToggleDark: () => void;
  shortcut: string | null;
  onOpenShortcutConfig: () => void;
}

function Row({ title, line, lineClass, onClick, end }: { title: string; line?: ReactNode; lineClass?: string; onClick?: () => void; end?: ReactNode }) {
  const body = (
    <>
      <div className="min-w-0 flex-1">
        <p className="text-[13px] font-medium">{title}</p>
        {line !== undefined && <div className={`mt-0.5 truncate text-[11px] ${lineClass ?? "text-zinc-500 dark:text-zinc-400"}`}>{line}</div>}
      </div>
      {end}
    </>
  );
  const layout = "flex w-full items-center gap-3 px-5 py-4 text-left";
  if (!onClick) return <div className={layout}>{body}</div>;
  return (
    <div role="button" tabIndex={0} onClick={onClick} onKeyDown={(e) => (e.key === "Enter" || e.key === " ") && e.target === e.currentTarget && onClick()} className={`${layout} cursor-pointer transition-colors hover:bg-zinc-50 dark:hover:bg-zinc-900`}>
      {body}
    </div>
  );
}

const chevron = <ChevronRight aria-hidden className="size-4 shrink-0 text-zinc-400" />;
const accentLine = "text-accent tabular-nums";

/** The settings view: theme, language, shortcuts, capture folder and background mode. */
export function SettingsPanel({ dark, onToggleDark, shortcut, onOpenShortcutConfig }: SettingsPanelProps) {
  const { t, lang, setLang } = useI18n();
  const [folder, setFolder] = useState<string | null>(() => readSetting(storageKeys.saveFolder));
  const [inShell, setInShell] = useState(false);
  const [bgEnabled, setBgEnabled] = useState(() => readSetting(storageKeys.bgEnabled) === "1");
  const [bgShortcut, setBgShortcut] = useState<string | null>(() => readSetting(storageKeys.bgShortcut));
  const [bgDialog, setBgDialog] = useState(false);

  useEffect(() => {
    let shell = false;
    try {
      shell = isDesktop();
    } catch {
      shell = false;
    }
    setInShell(shell);
  }, []);

  const chooseFolder = async () => {
    try {
      const chosen = await pickFolder(t("captureFolder"));
      if (chosen) {
        writeSetting(storageKeys.saveFolder, chosen);
        setFolder(chosen);
      }
    } catch {
      // A failed picker changes nothing.
    }
  };
  const restoreFolder = () => {
    removeSetting(storageKeys.saveFolder);
    setFolder(null);
  };
  const toggleBackground = (on: boolean) => {
    setBgEnabled(on);
    writeSetting(storageKeys.bgEnabled, on ? "1" : "0");
    if (inShell) void setBackgroundMode(on, on ? bgShortcut : null);
  };
  const confirmBgShortcut = (text: string) => {
    setBgShortcut(text);
    setBgEnabled(true);
    writeSetting(storageKeys.bgShortcut, text);
    writeSetting(storageKeys.bgEnabled, "1");
    setBgDialog(false);
    if (inShell) void setBackgroundMode(true, text);
  };

  const langButton = (value: Lang, label: string) => (
    <button
      type="button"
      aria-pressed={lang === value}
      onClick={() => setLang(value)}
      className={`rounded-md px-3 py-1 text-xs font-medium transition ${lang === value ? "bg-white shadow dark:bg-zinc-700" : "text-zinc-500 hover:text-zinc-700 dark:text-zinc-400"}`}
    >
      {label}
    </button>
  );

  return (
    <div className="h-full animate-slide-right overflow-y-auto bg-zinc-50 p-6 dark:bg-zinc-950" data-testid="settings-view">
      <div className="mx-auto mt-6 max-w-md divide-y divide-zinc-100 overflow-hidden rounded-2xl border border-zinc-200 bg-white shadow-sm dark:divide-zinc-800 dark:border-zinc-800 dark:bg-zinc-900/60">
        <Row title={dark ? t("lightMode") : t("darkMode")} line={t("toggleDark")} end={<Switch on={dark} label={t("toggleDark")} onChange={() => onToggleDark()} />} />
        <Row
          title={t("language")}
          end={
            <div className="flex rounded-lg bg-zinc-100 p-0.5 dark:bg-zinc-800">
              {langButton("es", t("spanish"))}
              {langButton("en", t("english"))}
            </div>
          }
        />
        <Row title={t("keyboardShortcut")} line={shortcut || t("bindNewShortcut")} lineClass={shortcut ? accentLine : undefined} onClick={onOpenShortcutConfig} end={chevron} />
        {inShell && (
          <>
            <Row
              title={t("captureFolder")}
              line={<span title={folder ?? undefined}>{folder || t("defaultFolder")}</span>}
              onClick={() => void chooseFolder()}
              end={
                folder ? (
                  <button
                    type="button"
                    aria-label={t("restore")}
                    title={t("restore")}
                    onClick={(event) => {
                      event.stopPropagation();
                      restoreFolder();
                    }}
                    onKeyDown={(event) => event.stopPropagation()}
                    className="flex size-6 shrink-0 items-center justify-center rounded-full bg-zinc-100 text-zinc-500 hover:bg-zinc-200 dark:bg-zinc-800 dark:hover:bg-zinc-700"
                  >
                    <X aria-hidden className="size-3.5" />
                  </button>
                ) : (
                  chevron
                )
              }
            />
            <Row title={t("backgroundMode")} line={t("backgroundModeDesc")} end={<Switch on={bgEnabled} label={t("backgroundMode")} onChange={toggleBackground} />} />
            {bgEnabled && (
              <>
                <Row
                  title={t("backgroundShortcut")}
                  line={bgShortcut || t("bindBackgroundShortcut")}
                  lineClass={bgShortcut ? accentLine : undefined}
                  onClick={() => setBgDialog(true)}
                  end={chevron}
                />
                <div className="flex justify-end gap-2 px-5 py-3">
                  <button type="button" onClick={() => void hideToBackground()} className="rounded-md px-3 py-1.5 text-xs font-medium text-zinc-600 hover:bg-zinc-100 dark:text-zinc-300 dark:hover:bg-zinc-800">
                    {t("hideNow")}
                  </button>
                  <button type="button" onClick={() => void quitApp()} className="rounded-md px-3 py-1.5 text-xs font-medium text-red-600 hover:bg-red-50 dark:text-red-400 dark:hover:bg-red-950">
                    {t("quitApp")}
                  </button>
                </div>
              </>
            )}
          </>
        )}
      </div>
      {bgDialog && <BackgroundShortcutModal current={bgShortcut} onCancel={() => setBgDialog(false)} onConfirm={confirmBgShortcut} />}
    </div>
  );
}
