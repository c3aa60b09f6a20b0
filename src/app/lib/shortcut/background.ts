// The system-wide background shortcut as the page records and checks it: held modifiers in the
// order Ctrl, Alt, Shift, then one key, joined by " + " (the native side registers it).

import { eventKeyName } from "./key-name";

/** Whether the text has the form of a background shortcut: modifiers, then a last piece. */
export function isValidBackgroundShortcut(text: string): boolean {
  const pieces = text
    .trim()
    .split("+")
    .map((piece) => piece.trim())
    .filter((piece) => piece !== "");
  if (pieces.length < 2) return false;
  return pieces.slice(0, -1).every((piece) => ["CTRL", "SHIFT", "ALT"].includes(piece.toUpperCase()));
}

export interface BackgroundCombo {
  ctrl: boolean;
  alt: boolean;
  shift: boolean;
  key: string | null;
}

export const emptyBackgroundCombo: BackgroundCombo = { ctrl: false, alt: false, shift: false, key: null };

export interface ComboKeyEvent {
  type: "keydown" | "keyup";
  key: string;
  repeat: boolean;
}

export type ComboStep = { combo: BackgroundCombo; cancel: boolean };

/** The recorded state after one key event; `cancel` when the event asks to close the dialog. */
export function backgroundComboStep(combo: BackgroundCombo, event: ComboKeyEvent): ComboStep {
  const same = { combo, cancel: false };
  const flag = event.key === "Control" ? "ctrl" : event.key === "Shift" ? "shift" : event.key === "Alt" ? "alt" : null;
  if (event.type === "keyup") return flag ? { combo: { ...combo, [flag]: false }, cancel: false } : same;
  if (flag) return { combo: { ...combo, [flag]: true }, cancel: false };
  if (event.repeat) return same;
  if (event.key === "Escape") return { combo, cancel: true };
  if (event.key === "Tab") return same;
  const key = event.key === " " ? "Space" : eventKeyName(event.key).toUpperCase();
  return { combo: { ...combo, key }, cancel: false };
}

/** The combination text: "Ctrl", "Alt", "Shift" (those held) and the key, joined by " + ". */
export function backgroundComboText(combo: BackgroundCombo): string {
  const parts: string[] = [];
  if (combo.ctrl) parts.push("Ctrl");
  if (combo.alt) parts.push("Alt");
  if (combo.shift) parts.push("Shift");
  if (combo.key) parts.push(combo.key);
  return parts.join(" + ");
}

/** Complete while a modifier is held and a key has been pressed. */
export function isBackgroundComboComplete(combo: BackgroundCombo): boolean {
  return (combo.ctrl || combo.alt || combo.shift) && combo.key !== null;
}
