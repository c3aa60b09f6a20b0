// The key name of a keyboard event as the shortcut code reads it.

/**
 * The Windows key is "Meta" in most web views; WebKitGTK on X11 names it "Super" and leaves the
 * event's Meta flag unset. Both are the Meta key here.
 */
export function eventKeyName(key: string): string {
  return key === "Super" ? "Meta" : key;
}
