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
//
// A list is cached as its parsed records once it has been read or written as a list, not as its
// text: with 30 captures the text is tens of megabytes, and the page would otherwise hold it
// beside the parsed list the editor shows. Readers get a copy of the records that shares their
// strings (the pictures), so the pictures are in memory once.
//
// In the durable store, the gallery lists' pictures are kept apart from their records (see
// stored-pictures.ts): the cache then holds the records with references, and a picture is read
// from the store when it is needed (`withStoredPictures`).

import { localStore } from "../settings";
import { mergeStoredValues } from "./merge";
import { trackWrite } from "./pending-writes";
import {
  listsWithStoredPictures,
  pictureFields,
  splitPictures,
  storedPicturesOf,
  withPicturesFrom,
  type PictureField,
} from "./stored-pictures";

/** A list kept as its records; readers get copies (`copyRecords`). */
class ParsedList {
  constructor(readonly items: readonly unknown[]) {}
}

/** The text, or the parsed list; null stands for a key that was missing at its last read. */
type Entry = string | null | ParsedList;

const cache = new Map<string, Entry>();

function entryText(entry: Entry): string | null {
  return entry instanceof ParsedList ? JSON.stringify(entry.items) : entry;
}

/**
 * What JSON.parse would give for the value's JSON text, made without the text: its objects and
 * arrays are new, its strings the same. A reader may change what it gets without changing the
 * cache, and the pictures are not copied.
 */
function copyRecords(value: unknown): unknown {
  const json = jsonValue(value);
  if (Array.isArray(json)) return json.map((element) => copyRecords(jsonValue(element) ?? null));
  if (json !== null && typeof json === "object") {
    const out: Record<string, unknown> = {};
    for (const [key, field] of Object.entries(json)) {
      const kept = jsonValue(field);
      if (kept !== undefined) out[key] = copyRecords(kept);
    }
    return out;
  }
  return json;
}

/** The value as JSON text stands for it; undefined where JSON leaves it out. */
function jsonValue(value: unknown): unknown {
  if (value !== null && typeof value === "object" && typeof (value as { toJSON?: unknown }).toJSON === "function") {
    return jsonValue((value as { toJSON: () => unknown }).toJSON());
  }
  if (typeof value === "number") return Number.isFinite(value) ? value : null;
  if (value === undefined || typeof value === "function" || typeof value === "symbol") return undefined;
  return value;
}

/** Bumped by every write and removal of a key: a slow write that was overtaken can tell. */
const generations = new Map<string, number>();

function storage(): Storage | null {
  return localStore() ?? null;
}

/** The cached value, else the stored one (cached, absence included); null when absent. */
export function readStorage(key: string): string | null {
  return entryText(readEntry(key));
}

function readEntry(key: string): Entry {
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
 * The list stored under the key, parsed (see `readList`), or null when the text is missing or is
 * no JSON list. The cache keeps the parsed records from then on in place of the text.
 */
export function readParsedList(key: string): unknown[] | null {
  const entry = readEntry(key);
  if (entry instanceof ParsedList) return copyRecords(entry.items) as unknown[];
  if (!entry) return null;
  let value: unknown;
  try {
    value = JSON.parse(entry);
  } catch {
    return null;
  }
  if (!Array.isArray(value)) return null;
  const parsed = new ParsedList(value);
  // Only when nothing replaced the text meanwhile; the last kept value is then this text too.
  if (cache.get(key) === entry) cache.set(key, parsed);
  if (kept.get(key) === entry) kept.set(key, parsed);
  return copyRecords(value) as unknown[];
}

/**
 * Writes the list as JSON text and caches its records (a copy: the caller may go on changing
 * its own); resolves like `writeStorage`.
 */
export function writeParsedList(key: string, list: readonly unknown[]): Promise<boolean> {
  const records = copyRecords(list) as unknown[];
  if (isDurable(key) && listsWithStoredPictures.has(key)) {
    const { items, pictures } = splitPictures(key, records);
    return writeEntry(key, JSON.stringify(items), new ParsedList(items), pictures);
  }
  return writeEntry(key, JSON.stringify(list), new ParsedList(records));
}

/**
 * Writes the text and caches it; resolves to whether it was kept. A write that fails (a full
 * storage above all) is logged: the stored value and its cache entry stay as they were.
 */
export function writeStorage(key: string, value: string): Promise<boolean> {
  return writeEntry(key, value, value);
}

/**
 * Writes the text; the cache holds `entry` for it (the text itself, or its parsed list). The
 * pictures, of a list whose records refer to them, go to the durable store with it.
 */
function writeEntry(
  key: string,
  text: string,
  entry: Entry,
  pictures: ReadonlyMap<string, string> = new Map(),
): Promise<boolean> {
  bumpGeneration(key);
  if (durable && durableKeys.has(key)) return writeDurable(durable, key, text, entry, pictures);
  try {
    const store = storage();
    if (!store) throw new Error("local storage unavailable");
    store.setItem(key, text);
  } catch (error) {
    console.warn(`[storage] quota exceeded for ${key}:`, error);
    return Promise.resolve(false);
  }
  cache.set(key, entry);
  return Promise.resolve(true);
}

/** Removes the key (a failure is ignored) and drops its cache entry. */
export function removeStorage(key: string): void {
  bumpGeneration(key);
  if (durable && durableKeys.has(key)) {
    const backend = durable;
    const write = nextWrite(key);
    const changes = new Map<string, string | null>([[key, null]]);
    for (const picture of picturesHeldBy(key)) changes.set(picture, null);
    cache.set(key, null);
    trackWrite(backend.write(changes)).then(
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
  /** Puts each text and removes each key given null, all or none of them. */
  write(changes: ReadonlyMap<string, string | null>): Promise<void>;
}

let durable: DurableStore | null = null;
const durableKeys = new Set<string>();
/** The last value the durable store confirmed for each key (null: absent). */
const kept = new Map<string, Entry>();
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

/**
 * Pictures of records written but not yet confirmed, by store key, with the number of writes in
 * flight that carry them. A later write of the list carries them again: the records it writes
 * refer to them, and the earlier write may still fail. A picture stays here until one write
 * carrying it is kept, or every one of them has failed.
 */
const unconfirmedPictures = new Map<string, { value: string; carriers: number }>();

function carryPictures(carried: ReadonlyMap<string, string>): void {
  for (const [picture, value] of carried) {
    const waiting = unconfirmedPictures.get(picture);
    if (waiting?.value === value) waiting.carriers++;
    else unconfirmedPictures.set(picture, { value, carriers: 1 });
  }
}

function settlePictures(carried: ReadonlyMap<string, string>, stored: boolean): void {
  for (const [picture, value] of carried) {
    const waiting = unconfirmedPictures.get(picture);
    if (waiting?.value !== value) continue;
    waiting.carriers--;
    if (stored || waiting.carriers === 0) unconfirmedPictures.delete(picture);
  }
}

/** The store keys of the pictures the key's cached and last kept lists refer to. */
function picturesHeldBy(key: string): Set<string> {
  if (!listsWithStoredPictures.has(key)) return new Set();
  const held = new Set<string>();
  for (const entry of [cache.get(key), kept.get(key)]) {
    for (const picture of storedPicturesOf(entryItems(entry))) held.add(picture);
  }
  return held;
}

function entryItems(entry: Entry | undefined): readonly unknown[] {
  if (entry instanceof ParsedList) return entry.items;
  if (typeof entry !== "string") return [];
  try {
    const value: unknown = JSON.parse(entry);
    return Array.isArray(value) ? value : [];
  } catch {
    return [];
  }
}

function writeDurable(
  backend: DurableStore,
  key: string,
  text: string,
  entry: Entry,
  pictures: ReadonlyMap<string, string>,
): Promise<boolean> {
  const write = nextWrite(key);
  const changes = new Map<string, string | null>([[key, text]]);
  const carried = new Map<string, string>();
  if (listsWithStoredPictures.has(key)) {
    const referred = storedPicturesOf(entryItems(entry));
    // Those no record refers to any more go with this write.
    for (const picture of picturesHeldBy(key)) if (!referred.has(picture)) changes.set(picture, null);
    for (const picture of referred) {
      const waiting = unconfirmedPictures.get(picture);
      if (waiting !== undefined) carried.set(picture, waiting.value);
    }
    for (const [picture, value] of pictures) carried.set(picture, value);
    for (const [picture, value] of carried) changes.set(picture, value);
    carryPictures(carried);
  }
  cache.set(key, entry);
  // The store takes its own copy of the texts at once: nothing here holds them once this returns.
  const stored = changes.size === 1 ? backend.put(key, text) : backend.write(changes);
  return trackWrite(stored).then(
    () => {
      settlePictures(carried, true);
      kept.set(key, entry);
      return true;
    },
    (error: unknown) => {
      settlePictures(carried, false);
      console.warn(`[storage] could not keep ${key}:`, error);
      if (writes.get(key) === write) cache.set(key, kept.get(key) ?? null);
      return false;
    },
  );
}

/**
 * The records with the pictures of the given fields (all by default) read back from the store, in
 * order; null in place of a record whose picture is gone (it was removed meanwhile). Records that
 * hold their pictures are given back as they are. Rejects when the store cannot be read: a
 * picture that could not be read is not taken for one removed.
 */
export async function withStoredPictures<T>(
  records: readonly T[],
  fields: readonly PictureField[] = pictureFields,
): Promise<(T | null)[]> {
  const wanted = [...storedPicturesOf(records, fields)];
  if (wanted.length === 0) return [...records];
  const found = new Map<string, string>();
  const missing: string[] = [];
  for (const picture of wanted) {
    const waiting = unconfirmedPictures.get(picture);
    if (waiting !== undefined) found.set(picture, waiting.value);
    else missing.push(picture);
  }
  if (missing.length > 0 && durable) {
    for (const [picture, value] of await durable.load(missing)) found.set(picture, value);
  }
  return records.map((record) => withPicturesFrom(record, found, fields));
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
    const entry = listsWithStoredPictures.has(key) && value !== null ? await movePicturesApart(backend, key, value) : value;
    cache.set(key, entry);
    kept.set(key, entry);
    durableKeys.add(key);
  }
  durable = backend;
}

/**
 * A list whose records still hold their pictures (as every list did before they were kept apart)
 * is stored again with its pictures apart, in one write; its cache entry from then on. A list
 * the store refuses stays as it was, pictures in place, which every reader still takes.
 */
async function movePicturesApart(backend: DurableStore, key: string, text: string): Promise<Entry> {
  const items = entryItems(text);
  const { items: split, pictures } = splitPictures(key, items);
  if (pictures.size === 0) return text;
  const changes = new Map<string, string | null>([[key, JSON.stringify(split)], ...pictures]);
  try {
    await backend.write(changes);
  } catch (error) {
    console.warn(`[storage] the pictures of ${key} stay in its records:`, error);
    return text;
  }
  return new ParsedList(split);
}

/** Back to local storage for every key (tests). */
export function detachDurableStore(): void {
  for (const key of durableKeys) cache.delete(key);
  durable = null;
  durableKeys.clear();
  kept.clear();
  unconfirmedPictures.clear();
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
