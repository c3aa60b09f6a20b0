// Which stored shortcut the floating bubble shows: the system-wide one when set, else the in-app one.

export const SHORTCUT_KEYS = ["lumacrest_bg_shortcut", "lumacrest_shortcut"] as const;

export function readShortcutLabel(storage: Pick<Storage, "getItem"> | undefined): string | null {
  for (const key of SHORTCUT_KEYS) {
    let value: string | null = null;
    try {
      value = storage?.getItem(key) ?? null;
    } catch {
      return null;
    }
    if (value) return value;
  }
  return null;
}
