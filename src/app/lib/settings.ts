// The pages' one way to local storage. `localStore` is the accessor every page and the storage
// layer's read cache go through; the settings (theme, language, shortcuts, folder, background
// mode) are read with it at every use, never cached. A storage that cannot be reached (disabled,
// sandboxed, no window) reads as empty and a failed write is logged and otherwise ignored.

/** The origin's local storage, or undefined where the page cannot reach it. */
export function localStore(): Storage | undefined {
  try {
    return typeof window === "undefined" ? undefined : window.localStorage;
  } catch {
    return undefined;
  }
}

const storage = localStore;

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
