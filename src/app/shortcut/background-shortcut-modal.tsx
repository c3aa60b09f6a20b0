import { useEffect, useRef, useState } from "react";
import { useI18n } from "../lib/i18n";
import {
  backgroundComboStep,
  backgroundComboText,
  emptyBackgroundCombo,
  isBackgroundComboComplete,
  type BackgroundCombo,
} from "../lib/shortcut";
import { KeyField, ShortcutModalCard } from "./modal-card";

export interface BackgroundShortcutModalProps {
  current: string | null;
  onCancel: () => void;
  onConfirm: (text: string) => void;
}

/**
 * Records the system-wide background shortcut. Every key event is kept from the page while it is
 * open, Tab included, so confirming is a click made while the modifiers are still held.
 */
export function BackgroundShortcutModal({ current, onCancel, onConfirm }: BackgroundShortcutModalProps) {
  const { t } = useI18n();
  const [combo, setCombo] = useState<BackgroundCombo>(emptyBackgroundCombo);
  const comboRef = useRef(combo);
  const cancelRef = useRef(onCancel);
  cancelRef.current = onCancel;

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      event.preventDefault();
      event.stopPropagation();
      const step = backgroundComboStep(comboRef.current, {
        type: event.type === "keyup" ? "keyup" : "keydown",
        key: event.key,
        repeat: event.repeat,
      });
      if (step.cancel) {
        cancelRef.current();
        return;
      }
      comboRef.current = step.combo;
      setCombo(step.combo);
    };
    window.addEventListener("keydown", onKey, true);
    window.addEventListener("keyup", onKey, true);
    return () => {
      window.removeEventListener("keydown", onKey, true);
      window.removeEventListener("keyup", onKey, true);
    };
  }, []);

  const complete = isBackgroundComboComplete(combo);
  const text = backgroundComboText(combo);
  const started = combo.ctrl || combo.alt || combo.shift || combo.key !== null;
  const shown = complete ? text : current ? `${t("backgroundShortcutCurrent")} ${current}` : t("waitingKeys");
  return (
    <ShortcutModalCard title={t("backgroundShortcut")} description={t("backgroundShortcutDesc")}>
      <KeyField text={shown} done={complete} pulsing={!complete && !started} busy={started} />
      {!complete && <p className="mt-1.5 text-center text-[11px] text-zinc-500">Ctrl / Alt / Shift + tecla</p>}
      <div className="mt-4 flex gap-2">
        <button
          type="button"
          onClick={() => {
            comboRef.current = emptyBackgroundCombo;
            setCombo(emptyBackgroundCombo);
          }}
          className="flex-1 rounded-lg border border-zinc-300 px-3 py-2 text-sm font-medium hover:bg-zinc-100 dark:border-zinc-700 dark:hover:bg-zinc-800"
        >
          {t("retry")}
        </button>
        <button
          type="button"
          disabled={!complete}
          onClick={() => onConfirm(text)}
          className="flex-1 rounded-lg bg-accent px-3 py-2 text-sm font-medium text-white hover:opacity-90 disabled:opacity-40"
        >
          {t("confirm")}
        </button>
      </div>
      <button type="button" onClick={onCancel} className="mt-2 w-full py-1 text-xs text-zinc-500 hover:text-zinc-700 dark:hover:text-zinc-300">
        {t("cancel")}
      </button>
    </ShortcutModalCard>
  );
}
