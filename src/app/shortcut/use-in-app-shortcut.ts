import { useEffect, useMemo, useRef } from "react";
import { invoke } from "../lib/desktop";
import { firesCombo, isModifierKey, normalizeKeyName, parseShortcutCombo } from "../lib/shortcut";

/** After a failed start the hook is armed again this much later. */
export const rearmDelayMs = 500;

/**
 * Watches the keyboard of the main page for the in-app combination and starts a capture when it
 * is held. One capture per press: `triggeredRef` stays set until the capture's end re-arms it.
 * The combination is the editor's (`shortcut`, as stored): a new one applies once the dialog closes.
 */
export function useInAppShortcut(
  shortcut: string,
  capturing: boolean,
  showShortcutConfig: boolean,
  setCapturing: (value: boolean) => void,
) {
  const combo = useMemo(() => parseShortcutCombo(shortcut), [shortcut]);
  const pressedRef = useRef(new Set<string>());
  const triggeredRef = useRef(false);
  const setCapturingRef = useRef(setCapturing);
  setCapturingRef.current = setCapturing;

  useEffect(() => {
    if (showShortcutConfig || !combo) return;
    const start = () => {
      if (triggeredRef.current) return;
      triggeredRef.current = true;
      setCapturingRef.current(true);
      invoke("start_capture").catch((error: unknown) => {
        console.error("capture failed:", error);
        setCapturingRef.current(false);
        pressedRef.current.clear();
        setTimeout(() => {
          triggeredRef.current = false;
        }, rearmDelayMs);
      });
    };
    const onKeyDown = (event: KeyboardEvent) => {
      if (triggeredRef.current || capturing) return;
      pressedRef.current.add(normalizeKeyName(event.key));
      if (isModifierKey(event.key)) return;
      if (firesCombo(pressedRef.current, combo)) {
        event.preventDefault();
        start();
      }
    };
    const onKeyUp = (event: KeyboardEvent) => {
      pressedRef.current.delete(normalizeKeyName(event.key));
    };
    window.addEventListener("keydown", onKeyDown);
    window.addEventListener("keyup", onKeyUp);
    return () => {
      window.removeEventListener("keydown", onKeyDown);
      window.removeEventListener("keyup", onKeyUp);
    };
  }, [combo, capturing, showShortcutConfig]);

  return { pressedRef, triggeredRef };
}
