// The editor's start: the previous run's picture and settings, the theme, the lists.

import { defaultEditParams, editParamKeys, type EditParams } from "../edit/params";
import { storageKeys } from "../storage/keys";
import { startHistory } from "./history";
import { initialEditorState, type EditorLists, type EditorState } from "./state";

export interface RestoreSources {
  /** Cached storage read (the storage layer's `readStorage`). */
  readStorage(key: string): string | null;
  /** Plain local storage read, for the setting keys other windows also read. */
  readSetting(key: string): string | null;
  readLists(): EditorLists;
  /** False while no document exists (pre-rendering). */
  hasDocument: boolean;
  /** Whether the root element already carries the class "dark". */
  rootIsDark: boolean;
  fileName: string;
}

function savedState(text: string | null): Record<string, unknown> | null {
  if (!text) return null;
  try {
    const value: unknown = JSON.parse(text);
    return value !== null && typeof value === "object" && !Array.isArray(value)
      ? (value as Record<string, unknown>)
      : null;
  } catch {
    return null;
  }
}

function present(value: unknown): boolean {
  return value !== undefined && value !== null;
}

/** The dark theme's start: the saved state's choice, the stored setting, the root element. */
export function startDark(saved: Record<string, unknown> | null, src: RestoreSources): boolean {
  if (!src.hasDocument) return false;
  if (saved && present(saved.dark)) return saved.dark === true;
  const stored = src.readSetting(storageKeys.darkMode);
  if (stored !== null) return stored === "1";
  return src.rootIsDark;
}

export function restoreEditorState(src: RestoreSources): EditorState {
  const saved = savedState(src.readStorage(storageKeys.editState));
  const savedImage = saved && typeof saved.capturedImage === "string" ? saved.capturedImage : null;
  const current = src.readStorage(storageKeys.currentCapture);
  const image = savedImage ?? current ?? null;

  const params: EditParams = defaultEditParams();
  if (saved) {
    for (const key of editParamKeys) {
      if (present(saved[key])) (params as unknown as Record<string, unknown>)[key] = saved[key];
    }
  }
  const shortcut = src.readSetting(storageKeys.shortcut) ?? "";
  const picture = image || null;
  return {
    ...initialEditorState(src.fileName),
    image: picture,
    hasCapture: Boolean(savedImage) || Boolean(current),
    params,
    // Nothing can be undone right after start: the history begins with the restored settings.
    history: startHistory(picture, params),
    dark: startDark(saved, src),
    lists: src.readLists(),
    shortcut,
    showShortcutConfig: shortcut === "",
  };
}
