import { Zap } from "lucide-react";
import { useEffect, useState } from "react";
import { useI18n } from "../lib/i18n";
import { formatShortcutCombo, recordKeyDown } from "../lib/shortcut";
import { writeSetting } from "../lib/settings";
import { storageKeys } from "../lib/storage";
import { KeyField, ShortcutModalCard } from "./modal-card";

/**
 * Records the in-app capture combination. There is no way out but confirming: no cancel button,
 * and clicks outside the card do nothing.
 */
export function ShortcutConfigModal({ onConfirm }: { onConfirm: (text: string) => void }) {
  const { t } = useI18n();
  const [parts, setParts] = useState<Set<string>>(() => new Set());
  const [recording, setRecording] = useState(true);

  useEffect(() => {
    if (!recording) return;
    let current = new Set<string>();
    let stopping = false;
    let timer: ReturnType<typeof setTimeout> | undefined;
    const onKeyDown = (event: KeyboardEvent) => {
      event.preventDefault();
      event.stopPropagation();
      if (stopping) return;
      current = recordKeyDown(current, event);
      setParts(current);
      if (current.size >= 2) {
        // Ends at the next turn: a later key of the same sequence is never recorded.
        stopping = true;
        window.removeEventListener("keydown", onKeyDown, true);
        timer = setTimeout(() => setRecording(false), 0);
      }
    };
    window.addEventListener("keydown", onKeyDown, true);
    return () => {
      window.removeEventListener("keydown", onKeyDown, true);
      clearTimeout(timer);
    };
  }, [recording]);

  const text = formatShortcutCombo(parts);
  const ready = parts.size >= 2;
  return (
    <ShortcutModalCard title={t("configureShortcut")} description={t("pressShortcutDesc")} icon={<Zap aria-hidden className="size-5" />}>
      <KeyField text={recording ? t("waitingKeys") : text} done={!recording} pulsing={recording} />
      <div className="mt-4 flex gap-2">
        {!recording && (
          <button
            type="button"
            onClick={() => {
              setParts(new Set());
              setRecording(true);
            }}
            className="flex-1 rounded-lg border border-zinc-300 px-3 py-2 text-sm font-medium hover:bg-zinc-100 dark:border-zinc-700 dark:hover:bg-zinc-800"
          >
            {t("retry")}
          </button>
        )}
        <button
          type="button"
          disabled={!ready}
          onClick={() => {
            writeSetting(storageKeys.shortcut, text);
            onConfirm(text);
          }}
          className="flex-1 rounded-lg bg-accent px-3 py-2 text-sm font-medium text-white hover:opacity-90 disabled:opacity-40"
        >
          {recording ? t("pressKeys") : t("confirm")}
        </button>
      </div>
    </ShortcutModalCard>
  );
}
