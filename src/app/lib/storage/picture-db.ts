// The durable store of the picture-holding keys: one IndexedDB object store of texts by key.

import { attachDurableStore, type DurableStore } from "./cache";
import { storageKeys } from "./keys";

const dbName = "lumacrest";
const storeName = "storage";

/** The keys whose values hold pictures (lists and the editor's snapshots). */
export const pictureKeys: readonly string[] = [
  storageKeys.captures,
  storageKeys.edits,
  storageKeys.mocks,
  storageKeys.templates,
  storageKeys.currentCapture,
  storageKeys.editState,
];

export function requestDone<T>(request: IDBRequest<T>): Promise<T> {
  return new Promise((resolve, reject) => {
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error ?? new Error("request failed"));
  });
}

export function transactionDone(tx: IDBTransaction): Promise<void> {
  return new Promise((resolve, reject) => {
    tx.oncomplete = () => resolve();
    tx.onerror = () => reject(tx.error ?? new Error("transaction failed"));
    tx.onabort = () => reject(tx.error ?? new Error("transaction aborted"));
  });
}

export function openDatabase(factory: IDBFactory): Promise<IDBDatabase> {
  const request = factory.open(dbName, 1);
  request.onupgradeneeded = () => {
    if (!request.result.objectStoreNames.contains(storeName)) request.result.createObjectStore(storeName);
  };
  return requestDone(request);
}

export function indexedDbStore(db: IDBDatabase): DurableStore {
  const write = (change: (store: IDBObjectStore) => void) => {
    const tx = db.transaction(storeName, "readwrite");
    change(tx.objectStore(storeName));
    return transactionDone(tx);
  };
  return {
    async load(keys) {
      const tx = db.transaction(storeName, "readonly");
      const store = tx.objectStore(storeName);
      const values = await Promise.all(keys.map((key) => requestDone(store.get(key))));
      const out = new Map<string, string>();
      keys.forEach((key, i) => {
        const value: unknown = values[i];
        if (typeof value === "string") out.set(key, value);
      });
      return out;
    },
    put: (key, value) => write((store) => store.put(value, key)),
    remove: (key) => write((store) => store.delete(key)),
  };
}

/** How long the page waits for the database before it keeps to local storage. */
const openTimeoutMs = 10_000;

/**
 * Moves the picture-holding keys into IndexedDB and loads them; call before the first render.
 * Without IndexedDB (or when it does not open in time) they stay in local storage.
 */
export async function loadPictureStorage(factory: IDBFactory | undefined = globalThis.indexedDB): Promise<void> {
  if (!factory) return;
  let timer: ReturnType<typeof setTimeout> | undefined;
  const timeout = new Promise<never>((_, reject) => {
    timer = setTimeout(() => reject(new Error("the database did not open in time")), openTimeoutMs);
  });
  try {
    const db = await Promise.race([openDatabase(factory), timeout]);
    await attachDurableStore(indexedDbStore(db), pictureKeys);
  } catch (error) {
    console.warn("[storage] pictures stay in local storage:", error);
  } finally {
    clearTimeout(timer);
  }
}
