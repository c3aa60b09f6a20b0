import { useEffect, useState } from "react";
import { installWindowLifecycle, quitApp, resendBackgroundShortcut, sendToBackground } from "../lib/background";
import { useI18n } from "../lib/i18n";
import { readSetting, writeSetting } from "../lib/settings";
import { isValidBackgroundShortcut } from "../lib/shortcut";
import { storageKeys } from "../lib/storage";
import { BackgroundShortcutModal } from "../shortcut/background-shortcut-modal";

/**
 * The editor's side of the background lifecycle: re-sends the stored shortcut once, handles the
 * main window's close button and minimising, and shows the close question with its shortcut dialog.
 */
export function BackgroundLifecycle() {
  const [question, setQuestion] = useState(false);
  const [dialog, setDialog] = useState<{ current: string | null } | null>(null);

  useEffect(() => {
    resendBackgroundShortcut();
    return installWindowLifecycle(() => setQuestion(true));
  }, []);

  const stay = () => {
    setQuestion(false);
    const stored = readSetting(storageKeys.bgShortcut);
    const trimmed = stored?.trim() ?? "";
    if (trimmed && isValidBackgroundShortcut(trimmed)) void sendToBackground();
    else setDialog({ current: stored });
  };

  return (
    <>
      {question && (
        <CloseQuestion
          onStay={stay}
          onQuit={() => {
            setQuestion(false);
            void quitApp();
          }}
          onCancel={() => setQuestion(false)}
        />
      )}
      {dialog && (
        <BackgroundShortcutModal
          current={dialog.current}
          onCancel={() => setDialog(null)}
          onConfirm={(text) => {
            writeSetting(storageKeys.bgShortcut, text);
            setDialog(null);
            void sendToBackground();
          }}
        />
      )}
    </>
  );
}

export function CloseQuestion({ onStay, onQuit, onCancel }: { onStay: () => void; onQuit: () => void; onCancel: () => void }) {
  const { t } = useI18n();
  return (
    <div className="fixed inset-0 z-[90] flex items-center justify-center bg-black/20 px-4 backdrop-blur-sm">
      <div
        role="dialog"
        aria-modal="true"
        aria-label={t("closeConfirm")}
        className="w-full max-w-xs animate-fade-in-up rounded-lg border border-zinc-200 bg-white p-5 shadow-xl [animation-duration:0.15s] dark:border-zinc-800 dark:bg-zinc-950"
      >
        <h2 className="text-sm font-semibold">{t("closeConfirm")}</h2>
        <p className="mt-1 text-xs text-zinc-500 dark:text-zinc-400">{t("closeConfirmDesc")}</p>
        <div className="mt-4 flex flex-col gap-2">
          <button type="button" onClick={onStay} className="w-full rounded-lg bg-accent px-3 py-2 text-sm font-medium text-white hover:opacity-90">
            {t("stayBackground")}
          </button>
          <button type="button" onClick={onQuit} className="w-full rounded-lg border border-zinc-300 px-3 py-2 text-sm font-medium hover:bg-zinc-100 dark:border-zinc-700 dark:hover:bg-zinc-800">
            {t("quitApp")}
          </button>
          <button type="button" onClick={onCancel} className="w-full py-1.5 text-xs text-zinc-500 hover:text-zinc-700 dark:hover:text-zinc-300">
            {t("cancel")}
          </button>
        </div>
      </div>
    </div>
  );
}
