// The in-app capture combination: how the dialog records it, how it is written and read back,
// and when held keys fire it.

import { storageKeys } from "../storage/keys";
import { readSetting } from "../settings";
import { eventKeyName } from "./key-name";

const order = ["Meta", "Control", "Ctrl", "Shift", "Alt"];

function rank(part: string): number {
  const index = order.indexOf(part);
  return index < 0 ? 99 : index;
}

/** The combination text: the parts in modifier order (others as they entered), joined by " + ". */
export function formatShortcutCombo(parts: Iterable<string>): string {
  return [...parts]
    .map((part, index) => ({ part, index }))
    .sort((a, b) => rank(a.part) - rank(b.part) || a.index - b.index)
    .map(({ part }) => part)
    .join(" + ");
}

/** The parts of a combination text, or null when it has fewer than two. */
export function parseShortcutCombo(text: string | null | undefined): Set<string> | null {
  if (!text) return null;
  const parts = new Set(
    text
      .split(" + ")
      .map((piece) => piece.trim())
      .filter((piece) => piece !== ""),
  );
  return parts.size >= 2 ? parts : null;
}

/** The name under which a key stands in a combination. */
export function normalizeKeyName(key: string): string {
  switch (eventKeyName(key)) {
    case " ":
      return "SPACE";
    case "Meta":
      return "Cmd";
    case "Control":
      return "Ctrl";
    case "Shift":
    case "Alt":
      return key;
    default:
      return key.toUpperCase();
  }
}

/** The stored in-app combination, or null. */
export function readInAppShortcut(): string | null {
  return readSetting(storageKeys.shortcut);
}

export interface RecordedKey {
  key: string;
  metaKey: boolean;
  ctrlKey: boolean;
  shiftKey: boolean;
  altKey: boolean;
}

const modifierKeys = new Set(["Meta", "Control", "Shift", "Alt"]);

/** The set after one key-down while recording (a new set; the same parts never twice). */
export function recordKeyDown(parts: ReadonlySet<string>, event: RecordedKey): Set<string> {
  const next = new Set(parts);
  const name = event.key === " " ? "Space" : eventKeyName(event.key);
  if (name === "Tab" || name === "Escape") return next;
  if (event.metaKey || name === "Meta") next.add("Cmd");
  if (event.ctrlKey || name === "Control") next.add("Ctrl");
  if (event.shiftKey || name === "Shift") next.add("Shift");
  if (event.altKey || name === "Alt") next.add("Alt");
  if (!modifierKeys.has(name)) next.add(name.toUpperCase());
  return next;
}

/** The most keys held beyond the combination that still fire it. */
export const extraKeysAllowed = 3;

/** Whether the held keys fire the combination (tested on the key-down of a non-modifier key). */
export function firesCombo(held: ReadonlySet<string>, combo: ReadonlySet<string>): boolean {
  if (held.size < combo.size || held.size > combo.size + extraKeysAllowed) return false;
  for (const part of combo) if (!held.has(part)) return false;
  return true;
}

/** Whether the key-down of that key is only a modifier (never tested against the combination). */
export function isModifierKey(key: string): boolean {
  return modifierKeys.has(eventKeyName(key));
}
