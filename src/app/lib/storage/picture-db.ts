// The durable store of the picture-holding keys: one IndexedDB object store of texts by key (the
// gallery lists' pictures among them, each under a key of its own).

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

/**
 * The one connection to the database, opened again when it is lost: the database runs in the web
 * view's network process, and when that process dies the connection closes and every later
 * transaction fails.
 */
export class PictureConnection {
  private current: Promise<IDBDatabase>;

  constructor(
    private readonly open: () => Promise<IDBDatabase>,
    first: IDBDatabase,
  ) {
    this.current = Promise.resolve(this.watch(first));
  }

  private watch(db: IDBDatabase): IDBDatabase {
    // "close" comes only when the connection was closed for us, not by a close() of ours. A
    // reopening that fails is seen by the next write, which tries again.
    db.addEventListener("close", () => void this.reopen(db).catch(() => {}));
    return db;
  }

  /** A new connection in place of `stale`, unless one has already replaced it. */
  private reopen(stale: IDBDatabase | null): Promise<IDBDatabase> {
    const replacing = this.current;
    const next = replacing
      .catch(() => null)
      .then((db) => {
        if (db !== null && db !== stale) return db;
        // Let go of the old one: pending transactions still finish on it.
        db?.close();
        return this.open().then((fresh) => this.watch(fresh));
      });
    this.current = next;
    return next;
  }

  /** Runs the work on the connection; when it fails, once more on a connection opened anew. */
  async run<T>(work: (db: IDBDatabase) => Promise<T>): Promise<T> {
    let db: IDBDatabase | null = null;
    try {
      db = await this.current;
      return await work(db);
    } catch (error) {
      console.warn("[storage] the picture database failed; opening it again:", error);
      return work(await this.reopen(db));
    }
  }
}

export function indexedDbStore(connection: PictureConnection): DurableStore {
  const write = (change: (store: IDBObjectStore) => void) =>
    connection.run((db) => {
      const tx = db.transaction(storeName, "readwrite");
      change(tx.objectStore(storeName));
      return transactionDone(tx);
    });
  return {
    load: (keys) =>
      connection.run(async (db) => {
        const tx = db.transaction(storeName, "readonly");
        const store = tx.objectStore(storeName);
        const values = await Promise.all(keys.map((key) => requestDone(store.get(key))));
        const out = new Map<string, string>();
        keys.forEach((key, i) => {
          const value: unknown = values[i];
          if (typeof value === "string") out.set(key, value);
        });
        return out;
      }),
    put: (key, value) => write((store) => store.put(value, key)),
    remove: (key) => write((store) => store.delete(key)),
    write: (changes) =>
      write((store) => {
        for (const [key, value] of changes) {
          if (value === null) store.delete(key);
          else store.put(value, key);
        }
      }),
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
  try {
    const db = await openInTime(factory);
    await attachDurableStore(indexedDbStore(new PictureConnection(openInNewFrame(factory), db)), pictureKeys);
  } catch (error) {
    console.warn("[storage] pictures stay in local storage:", error);
  }
}

/** Opens the database, or fails when it takes longer than `openTimeoutMs`. */
async function openInTime(factory: IDBFactory): Promise<IDBDatabase> {
  let timer: ReturnType<typeof setTimeout> | undefined;
  const timeout = new Promise<never>((_, reject) => {
    timer = setTimeout(() => reject(new Error("the database did not open in time")), openTimeoutMs);
  });
  try {
    return await Promise.race([openDatabase(factory), timeout]);
  } finally {
    clearTimeout(timer);
  }
}

/**
 * Opens the database again after its connection was lost. The web view does not connect this
 * document to the database again ("Refresh the page to try again"), but a new document of the
 * same origin gets a new connection: a hidden empty frame, kept while its connection is used.
 */
function openInNewFrame(fallback: IDBFactory): () => Promise<IDBDatabase> {
  let frame: HTMLIFrameElement | null = null;
  return () => {
    const previous = frame;
    frame = null;
    if (typeof document !== "undefined" && document.body) {
      frame = document.createElement("iframe");
      frame.hidden = true;
      frame.tabIndex = -1;
      frame.setAttribute("aria-hidden", "true");
      document.body.appendChild(frame);
    }
    previous?.remove();
    return openInTime(frame?.contentWindow?.indexedDB ?? fallback);
  };
}
