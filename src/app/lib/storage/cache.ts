// Reads and writes of local storage through a read cache that lives as long as the page. Another
// window's change of a key drops that key's entry; the page becoming visible again drops them all
// (a clear in another window names no key, so it shows only then).

/** null stands for a key that was missing at its last read. */
const cache = new Map<string, string | null>();

/** Bumped by every write and removal of a key: a slow write that was overtaken can tell. */
const generations = new Map<string, number>();

function storage(): Storage | null {
  try {
    return typeof window === "undefined" ? null : window.localStorage;
  } catch {
    return null;
  }
}

/** The cached value, else the stored one (cached, absence included); null when absent. */
export function readStorage(key: string): string | null {
  if (cache.has(key)) return cache.get(key)!;
  const store = storage();
  if (!store) return null;
  let value: string | null;
  try {
    value = store.getItem(key);
  } catch {
    return null;
  }
  cache.set(key, value);
  return value;
}

/**
 * Writes the text and caches it. A write that fails (a full storage above all) is logged and
 * otherwise ignored: the stored value and its cache entry stay as they were.
 */
export function writeStorage(key: string, value: string): void {
  bumpGeneration(key);
  try {
    const store = storage();
    if (!store) throw new Error("local storage unavailable");
    store.setItem(key, value);
  } catch (error) {
    console.warn(`[storage] quota exceeded for ${key}:`, error);
    return;
  }
  cache.set(key, value);
}

/** Removes the key (a failure is ignored) and drops its cache entry. */
export function removeStorage(key: string): void {
  bumpGeneration(key);
  try {
    storage()?.removeItem(key);
  } catch {
    // nothing to do: the entry is dropped anyway
  }
  cache.delete(key);
}

/** Drops every cache entry. */
export function clearStorageCache(): void {
  cache.clear();
}

function bumpGeneration(key: string): number {
  const next = (generations.get(key) ?? 0) + 1;
  generations.set(key, next);
  return next;
}

/**
 * Claims the key for a write that will land later. The write is still the latest one when
 * `isLatestClaim` holds, that is when no write, removal or claim of the key came after it.
 */
export function claimKey(key: string): number {
  return bumpGeneration(key);
}

export function isLatestClaim(key: string, claim: number): boolean {
  return generations.get(key) === claim;
}

let installed = false;

/** Listens for the events that make cache entries stale; runs once, when the module loads. */
export function installStorageInvalidation(): void {
  if (installed || typeof window === "undefined") return;
  installed = true;
  window.addEventListener("storage", (event: StorageEvent) => {
    if (event.key !== null) cache.delete(event.key);
  });
  document.addEventListener("visibilitychange", () => {
    if (document.visibilityState === "visible") cache.clear();
  });
}

installStorageInvalidation();
