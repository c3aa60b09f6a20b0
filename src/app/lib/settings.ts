// Direct access to the main page's settings in local storage (theme, shortcuts, folder, background
// mode): read at every use, never cached. A storage that cannot be reached reads as empty and a
// failed write is logged and otherwise ignored.

function storage(): Storage | undefined {
  try {
    return typeof window === "undefined" ? undefined : window.localStorage;
  } catch {
    return undefined;
  }
}

export function readSetting(key: string): string | null {
  try {
    return storage()?.getItem(key) ?? null;
  } catch {
    return null;
  }
}

export function writeSetting(key: string, value: string): void {
  try {
    storage()?.setItem(key, value);
  } catch (error) {
    console.error(`Failed to write ${key}:`, error);
  }
}

export function removeSetting(key: string): void {
  try {
    storage()?.removeItem(key);
  } catch (error) {
    console.error(`Failed to remove ${key}:`, error);
  }
}
