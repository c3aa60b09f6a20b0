// Reads and writes of local storage through a read cache that lives as long as the page. Another
// window's change of a key drops that key's entry; the page becoming visible again drops them all
// (a clear in another window names no key, so it shows only then).
//
// Local storage holds about five million characters per origin: far too little for full-size
// pictures. The keys that hold pictures can therefore be moved to a durable store of their own
// (IndexedDB in the page, see picture-db.ts) that is loaded into the cache before the page first
// renders: reads stay synchronous, writes land in the cache at once and in the store shortly
// after. A write the store refuses is logged, the cache goes back to the last value kept, and the
// writer learns of it through the promise `writeStorage` returns.

import { localStore } from "../settings";
import { mergeStoredValues } from "./merge";
import { trackWrite } from "./pending-writes";

/** null stands for a key that was missing at its last read. */
const cache = new Map<string, string | null>();

/** Bumped by every write and removal of a key: a slow write that was overtaken can tell. */
const generations = new Map<string, number>();

function storage(): Storage | null {
  return localStore() ?? null;
}

/** The cached value, else the stored one (cached, absence included); null when absent. */
export function readStorage(key: string): string | null {
  if (cache.has(key)) return cache.get(key)!;
  if (isDurable(key)) return null;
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
 * Writes the text and caches it; resolves to whether it was kept. A write that fails (a full
 * storage above all) is logged: the stored value and its cache entry stay as they were.
 */
export function writeStorage(key: string, value: string): Promise<boolean> {
  bumpGeneration(key);
  if (durable && durableKeys.has(key)) return writeDurable(durable, key, value);
  try {
    const store = storage();
    if (!store) throw new Error("local storage unavailable");
    store.setItem(key, value);
  } catch (error) {
    console.warn(`[storage] quota exceeded for ${key}:`, error);
    return Promise.resolve(false);
  }
  cache.set(key, value);
  return Promise.resolve(true);
}

/** Removes the key (a failure is ignored) and drops its cache entry. */
export function removeStorage(key: string): void {
  bumpGeneration(key);
  if (durable && durableKeys.has(key)) {
    const backend = durable;
    const write = nextWrite(key);
    cache.set(key, null);
    trackWrite(backend.remove(key)).then(
      () => kept.set(key, null),
      (error: unknown) => {
        console.warn(`[storage] could not remove ${key}:`, error);
        if (writes.get(key) === write) cache.set(key, kept.get(key) ?? null);
      },
    );
    return;
  }
  try {
    storage()?.removeItem(key);
  } catch {
    // nothing to do: the entry is dropped anyway
  }
  cache.delete(key);
}

/** Drops every cache entry (those of the durable store stay: the cache is their only reader). */
export function clearStorageCache(): void {
  for (const key of [...cache.keys()]) if (!isDurable(key)) cache.delete(key);
}

/** A store that keeps the picture-holding keys. */
export interface DurableStore {
  /** The stored texts of the keys; a key not stored is left out. */
  load(keys: readonly string[]): Promise<Map<string, string>>;
  put(key: string, value: string): Promise<void>;
  remove(key: string): Promise<void>;
}

let durable: DurableStore | null = null;
const durableKeys = new Set<string>();
/** The last value the durable store confirmed for each key (null: absent). */
const kept = new Map<string, string | null>();
/** Counts writes per key, so that a failed write reverts the cache only when nothing came after it. */
const writes = new Map<string, number>();

function isDurable(key: string): boolean {
  return durable !== null && durableKeys.has(key);
}

function nextWrite(key: string): number {
  const n = (writes.get(key) ?? 0) + 1;
  writes.set(key, n);
  return n;
}

function writeDurable(backend: DurableStore, key: string, value: string): Promise<boolean> {
  const write = nextWrite(key);
  cache.set(key, value);
  return trackWrite(backend.put(key, value)).then(
    () => {
      kept.set(key, value);
      return true;
    },
    (error: unknown) => {
      console.warn(`[storage] could not keep ${key}:`, error);
      if (writes.get(key) === write) cache.set(key, kept.get(key) ?? null);
      return false;
    },
  );
}

/**
 * Serves the keys from the durable store from now on: their stored values are loaded into the
 * cache, and a value still in local storage (from before the move, or from a session in which
 * the store did not open in time) is merged into the store's and only then removed there to give
 * the room back.
 */
export async function attachDurableStore(backend: DurableStore, keys: readonly string[]): Promise<void> {
  const loaded = await backend.load(keys);
  const local = storage();
  for (const key of keys) {
    let value = loaded.get(key) ?? null;
    const old = readLocal(local, key);
    const merged = old === null ? value : value === null ? old : mergeStoredValues(key, value, old);
    if (merged !== value && merged !== null) {
      try {
        await backend.put(key, merged);
        value = merged;
      } catch (error) {
        console.warn(`[storage] could not move ${key}:`, error);
        continue; // stays in local storage, served from there; the store keeps its own value
      }
    }
    if (old !== null) {
      try {
        local?.removeItem(key);
      } catch {
        // left behind; the durable store's value wins
      }
    }
    cache.set(key, value);
    kept.set(key, value);
    durableKeys.add(key);
  }
  durable = backend;
}

/** Back to local storage for every key (tests). */
export function detachDurableStore(): void {
  for (const key of durableKeys) cache.delete(key);
  durable = null;
  durableKeys.clear();
  kept.clear();
}

function readLocal(store: Storage | null, key: string): string | null {
  try {
    return store?.getItem(key) ?? null;
  } catch {
    return null;
  }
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
    if (event.key !== null && !isDurable(event.key)) cache.delete(event.key);
  });
  document.addEventListener("visibilitychange", () => {
    if (document.visibilityState === "visible") clearStorageCache();
  });
}

installStorageInvalidation();
