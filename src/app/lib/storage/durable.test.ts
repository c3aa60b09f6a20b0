import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { fakePicture, installFakeCanvas, installFakeImages, type FakeCanvasWorld, type FakeImages } from "../../../../tests/pages/unit/fakes/canvas";
import { defaultEditParams } from "../edit/params";
import {
  attachDurableStore,
  clearStorageCache,
  detachDurableStore,
  readStorage,
  removeStorage,
  withStoredPictures,
  writeStorage,
  type DurableStore,
} from "./cache";
import { storageKeys } from "./keys";
import { readList, writeList } from "./lists";
import { pictureKeys } from "./picture-db";
import { addCapture, addEdit, StorageWriteError } from "./records";

/** A durable store in memory that can be told to refuse writes, as a full disk would. */
class MemoryStore implements DurableStore {
  readonly data = new Map<string, string>();
  refuse = false;
  async load(keys: readonly string[]) {
    return new Map(keys.flatMap((k) => (this.data.has(k) ? [[k, this.data.get(k)!] as const] : [])));
  }
  async put(key: string, value: string) {
    const refused = this.refuse;
    await Promise.resolve();
    if (refused) throw new DOMException("quota", "QuotaExceededError");
    this.data.set(key, value);
  }
  async remove(key: string) {
    this.data.delete(key);
  }
  async write(changes: ReadonlyMap<string, string | null>) {
    const refused = this.refuse;
    await Promise.resolve();
    if (refused) throw new DOMException("quota", "QuotaExceededError");
    this.apply(changes);
  }
  protected apply(changes: ReadonlyMap<string, string | null>) {
    for (const [key, value] of changes) {
      if (value === null) this.data.delete(key);
      else this.data.set(key, value);
    }
  }
}

/** A durable store whose writes wait until the test settles them, oldest first. */
class GatedStore extends MemoryStore {
  private readonly waiting: { changes: ReadonlyMap<string, string | null>; done: (kept: boolean) => void }[] = [];
  override write(changes: ReadonlyMap<string, string | null>) {
    return new Promise<void>((resolve, reject) => {
      this.waiting.push({
        changes,
        done: (kept) => {
          if (!kept) return reject(new DOMException("quota", "QuotaExceededError"));
          this.apply(changes);
          resolve();
        },
      });
    });
  }
  override put(key: string, value: string) {
    return this.write(new Map([[key, value]]));
  }
  /** Settles the write waiting at `index`. */
  settle(index: number, kept: boolean) {
    const [write] = this.waiting.splice(index, 1);
    write.done(kept);
  }
}

/** The list as its readers get it once they have read its pictures back. */
function withPictures(key: string): Promise<unknown[]> {
  return withStoredPictures(readList(key));
}

let canvas: FakeCanvasWorld;
let images: FakeImages;
let db: MemoryStore;

beforeEach(async () => {
  localStorage.clear();
  clearStorageCache();
  canvas = installFakeCanvas();
  images = installFakeImages();
  db = new MemoryStore();
});

afterEach(() => {
  detachDurableStore();
  canvas.restore();
  images.restore();
  vi.restoreAllMocks();
});

describe("picture keys in the durable store", () => {
  it("moves values out of local storage and serves them from the cache", async () => {
    localStorage.setItem(storageKeys.captures, "[1]");
    localStorage.setItem(storageKeys.lang, "en");
    await attachDurableStore(db, pictureKeys);
    expect(readStorage(storageKeys.captures)).toBe("[1]");
    expect(db.data.get(storageKeys.captures)).toBe("[1]");
    expect(localStorage.getItem(storageKeys.captures)).toBeNull();
    expect(localStorage.getItem(storageKeys.lang)).toBe("en");
  });

  it("a stored value survives a new page (a fresh attach), and other windows' events do not drop it", async () => {
    await attachDurableStore(db, pictureKeys);
    expect(await writeStorage(storageKeys.editState, "{}")).toBe(true);
    window.dispatchEvent(new StorageEvent("storage", { key: storageKeys.editState }));
    clearStorageCache();
    expect(readStorage(storageKeys.editState)).toBe("{}");
    detachDurableStore();
    await attachDurableStore(db, pictureKeys);
    expect(readStorage(storageKeys.editState)).toBe("{}");
  });

  it("holds more than local storage's five million characters: three edits with large originals", async () => {
    await attachDurableStore(db, pictureKeys);
    const original = `data:image/png;base64,${"A".repeat(2_000_000)}`;
    for (let i = 0; i < 3; i++) {
      await addEdit(fakePicture(40, 30, `;r=${i}`), null, original, { ...defaultEditParams() });
    }
    detachDurableStore();
    await attachDurableStore(db, pictureKeys);
    expect(JSON.parse(readStorage(storageKeys.edits)!)).toHaveLength(3);
  });

  it("a refused write is reported, and the cache goes back to the last kept value", async () => {
    vi.spyOn(console, "warn").mockImplementation(() => {});
    await attachDurableStore(db, pictureKeys);
    await writeStorage(storageKeys.mocks, "kept");
    db.refuse = true;
    const pending = writeStorage(storageKeys.mocks, "lost");
    expect(readStorage(storageKeys.mocks)).toBe("lost"); // seen at once by the page
    expect(await pending).toBe(false);
    expect(readStorage(storageKeys.mocks)).toBe("kept");
  });

  it("a refused list write goes back to the list kept, whether it was last read as text or as a list", async () => {
    vi.spyOn(console, "warn").mockImplementation(() => {});
    const stored = [{ id: "kept", dataUrl: "data:kept", timestamp: 1 }];
    db.data.set(storageKeys.captures, JSON.stringify(stored));
    await attachDurableStore(db, pictureKeys);
    expect(await withPictures(storageKeys.captures)).toEqual(stored);
    db.refuse = true;
    expect(await writeList(storageKeys.captures, [{ id: "lost" }, ...readList(storageKeys.captures)])).toBe(false);
    expect(await withPictures(storageKeys.captures)).toEqual(stored);
    db.refuse = false;
    expect(await writeList(storageKeys.edits, [{ id: "e1" }])).toBe(true);
    db.refuse = true;
    expect(await writeList(storageKeys.edits, [{ id: "e2" }, { id: "e1" }])).toBe(false);
    expect(readList(storageKeys.edits)).toEqual([{ id: "e1" }]);
    expect(readStorage(storageKeys.edits)).toBe('[{"id":"e1"}]');
    expect(JSON.parse(db.data.get(storageKeys.edits)!)).toEqual([{ id: "e1" }]);
  });

  it("a failed write does not undo a later one that worked", async () => {
    vi.spyOn(console, "warn").mockImplementation(() => {});
    await attachDurableStore(db, pictureKeys);
    db.refuse = true;
    const first = writeStorage(storageKeys.mocks, "first");
    db.refuse = false;
    const second = writeStorage(storageKeys.mocks, "second");
    expect(await first).toBe(false);
    expect(await second).toBe(true);
    expect(readStorage(storageKeys.mocks)).toBe("second");
  });

  it("records tell a refused write: addEdit rejects, addCapture says it was not saved", async () => {
    vi.spyOn(console, "warn").mockImplementation(() => {});
    await attachDurableStore(db, pictureKeys);
    db.refuse = true;
    await expect(addEdit(fakePicture(40, 30), null, fakePicture(40, 30), defaultEditParams())).rejects.toBeInstanceOf(StorageWriteError);
    const { saved } = await addCapture(fakePicture(50, 50));
    expect(saved).toBe(false);
    expect(readStorage(storageKeys.captures)).toBeNull();
  });

  it("a removal empties the key for this page and the store", async () => {
    await attachDurableStore(db, pictureKeys);
    await writeStorage(storageKeys.currentCapture, "pic");
    removeStorage(storageKeys.currentCapture);
    expect(readStorage(storageKeys.currentCapture)).toBeNull();
    await Promise.resolve();
    expect(db.data.has(storageKeys.currentCapture)).toBe(false);
  });

  it("a copy left in local storage by a session whose store did not open in time is merged, never dropped", async () => {
    // That session's captures and edit state went to local storage; the store has the older ones.
    const older = { id: "older", dataUrl: "data:older", timestamp: 1 };
    const newer = { id: "newer", dataUrl: "data:newer", timestamp: 2 };
    db.data.set(storageKeys.captures, JSON.stringify([older]));
    db.data.set(storageKeys.editState, '{"dark":false}');
    localStorage.setItem(storageKeys.captures, JSON.stringify([newer]));
    localStorage.setItem(storageKeys.editState, '{"dark":true}');
    await attachDurableStore(db, pictureKeys);
    expect(await withPictures(storageKeys.captures)).toEqual([newer, older]);
    detachDurableStore();
    await attachDurableStore(db, pictureKeys);
    expect(await withPictures(storageKeys.captures)).toEqual([newer, older]);
    expect(readStorage(storageKeys.editState)).toBe('{"dark":true}');
    expect(localStorage.getItem(storageKeys.captures)).toBeNull();
  });

  it("the local copy stays where it is when the store refuses the merged list", async () => {
    vi.spyOn(console, "warn").mockImplementation(() => {});
    db.data.set(storageKeys.captures, '[{"id":"older","timestamp":1}]');
    localStorage.setItem(storageKeys.captures, '[{"id":"newer","timestamp":2}]');
    db.refuse = true;
    await attachDurableStore(db, pictureKeys);
    expect(localStorage.getItem(storageKeys.captures)).toBe('[{"id":"newer","timestamp":2}]');
    expect(db.data.get(storageKeys.captures)).toBe('[{"id":"older","timestamp":1}]');
  });
});

describe("the gallery lists' pictures, kept apart from their records", () => {
  const picture = (name: string) => `data:image/jpeg;base64,${name}`;
  const pictureKeysOf = (store: MemoryStore) => [...store.data.keys()].filter((k) => k.includes("/")).sort();

  it("a capture's record refers to its picture; the page holds only the reference, and reads the picture back", async () => {
    await attachDurableStore(db, pictureKeys);
    const { item } = await addCapture(fakePicture(64, 48));
    const [record] = readList<{ id: string; dataUrl: string }>(storageKeys.captures);
    expect(record.dataUrl).not.toMatch(/^data:/);
    expect(readStorage(storageKeys.captures)).not.toContain(item.dataUrl);
    expect(db.data.get(storageKeys.captures)).not.toContain(item.dataUrl);
    expect(pictureKeysOf(db)).toEqual([`${storageKeys.captures}/${item.id}/dataUrl`]);
    expect(await withStoredPictures([record])).toEqual([item]);
    // Another page of the app, later.
    detachDurableStore();
    await attachDurableStore(db, pictureKeys);
    expect(await withPictures(storageKeys.captures)).toEqual([item]);
  });

  it("lists from before are moved apart once; a store that refuses leaves them whole, and readers still get them", async () => {
    vi.spyOn(console, "warn").mockImplementation(() => {});
    const edit = { id: "e", dataUrl: picture("t"), previewUrl: picture("p"), originalDataUrl: picture("o"), timestamp: 1 };
    const mock = { id: "m", dataUrl: picture("m"), timestamp: 1, mockupDevice: "iphone", mockupColor: "black" };
    const template = { id: "t", name: "Mine", previewUrl: picture("tp"), timestamp: 1 };
    const before = new Map([
      [storageKeys.edits, JSON.stringify([edit])],
      [storageKeys.mocks, JSON.stringify([mock])],
      [storageKeys.templates, JSON.stringify([template])],
    ]);
    for (const refuse of [true, false]) {
      db = new MemoryStore();
      for (const [key, text] of before) db.data.set(key, text);
      db.refuse = refuse;
      detachDurableStore();
      await attachDurableStore(db, pictureKeys);
      expect(await withPictures(storageKeys.edits)).toEqual([edit]);
      expect(await withPictures(storageKeys.mocks)).toEqual([mock]);
      // The templates' previews stay in their records.
      expect(readList(storageKeys.templates)).toEqual([template]);
      expect(db.data.get(storageKeys.edits)!.includes(picture("o"))).toBe(refuse);
    }
    expect(pictureKeysOf(db)).toEqual(["lumacrest_edits/e/dataUrl", "lumacrest_edits/e/originalDataUrl", "lumacrest_edits/e/previewUrl", "lumacrest_mocks/m/dataUrl"]);
  });

  it("a record's pictures leave the store with it: dropped from the list, past the newest 30, or with the whole list", async () => {
    await attachDurableStore(db, pictureKeys);
    const first = await addCapture(fakePicture(64, 48, ";r=first"));
    for (let i = 0; i < 30; i++) await addCapture(fakePicture(64, 48, `;r=${i}`));
    expect(pictureKeysOf(db)).toHaveLength(30);
    expect(pictureKeysOf(db).some((k) => k.includes(first.item.id))).toBe(false);
    const list = readList<{ id: string }>(storageKeys.captures);
    await writeList(storageKeys.captures, list.slice(1));
    expect(pictureKeysOf(db)).toHaveLength(29);
    expect(pictureKeysOf(db).some((k) => k.includes(list[0].id))).toBe(false);
    // Asked for after its removal, a record's picture is gone: the record is, too.
    expect(await withStoredPictures([list[0], list[1]])).toEqual([null, expect.objectContaining({ id: list[1].id })]);
    removeStorage(storageKeys.captures);
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(pictureKeysOf(db)).toEqual([]);
    expect(db.data.has(storageKeys.captures)).toBe(false);
  });

  it("a picture carried by several writes in flight stays carried until one of them is kept", async () => {
    vi.spyOn(console, "warn").mockImplementation(() => {});
    const gated = new GatedStore();
    await attachDurableStore(gated, pictureKeys);
    const record = (id: string) => ({ id, dataUrl: picture(id), timestamp: 1 });
    const first = writeList(storageKeys.captures, [record("x")]);
    const second = writeList(storageKeys.captures, [record("y"), ...readList(storageKeys.captures)]);
    gated.settle(0, false);
    expect(await first).toBe(false);
    // Written while the second, which also carries x's picture, is still in flight.
    const third = writeList(storageKeys.captures, [record("z"), ...readList(storageKeys.captures)]);
    gated.settle(0, false);
    gated.settle(0, true);
    expect([await second, await third]).toEqual([false, true]);
    detachDurableStore();
    await attachDurableStore(gated, pictureKeys);
    expect(await withPictures(storageKeys.captures)).toEqual([record("z"), record("y"), record("x")]);
  });

  it("readers read only the pictures they name, and a store that cannot be read is not taken for a removed record", async () => {
    await attachDurableStore(db, pictureKeys);
    const edit = await addEdit(fakePicture(40, 30, ";r=shown"), fakePicture(40, 30, ";r=preview"), "data:image/png;base64,b3JpZ2luYWw=", { ...defaultEditParams() });
    const load = vi.spyOn(db, "load");
    const [record] = readList<typeof edit>(storageKeys.edits);
    const [shown] = await withStoredPictures([record], ["dataUrl"]);
    expect(load.mock.calls).toEqual([[[`${storageKeys.edits}/${edit.id}/dataUrl`]]]);
    expect(shown).toEqual({ ...record, dataUrl: edit.dataUrl });
    load.mockRejectedValueOnce(new DOMException("gone", "UnknownError"));
    await expect(withStoredPictures([record])).rejects.toThrow("gone");
  });

  it("a failed write does not lose the picture of a record a later write keeps", async () => {
    vi.spyOn(console, "warn").mockImplementation(() => {});
    await attachDurableStore(db, pictureKeys);
    db.refuse = true;
    const added = { id: "a", dataUrl: picture("a"), timestamp: 2 };
    const failing = writeList(storageKeys.captures, [added]);
    db.refuse = false;
    // Written before the first one failed: it keeps the record, now holding a reference.
    const later = writeList(storageKeys.captures, [...readList(storageKeys.captures), { id: "b", dataUrl: picture("b"), timestamp: 1 }]);
    expect(await failing).toBe(false);
    expect(await later).toBe(true);
    detachDurableStore();
    await attachDurableStore(db, pictureKeys);
    expect(await withPictures(storageKeys.captures)).toEqual([added, { id: "b", dataUrl: picture("b"), timestamp: 1 }]);
  });
});
