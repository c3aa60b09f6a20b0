import { describe, expect, it, vi } from "vitest";
import { attachDurableStore, detachDurableStore } from "./cache";
import { storageKeys } from "./keys";
import { readList } from "./lists";
import { pictureKeys } from "./picture-db";
import { jpeg, profileSegment, tagged, url, utf16 } from "./profile-fixtures";
import { TileThumbnails, tileLimit, type MakeTile, type StoredTile, type TileSource, type TileStore } from "./tile-thumbnails";

/** The tiles database in memory; it outlives the page objects made over it, as across restarts. */
class MemoryTiles implements TileStore {
  readonly data = new Map<string, StoredTile>();
  async loadAll() {
    return new Map(this.data);
  }
  async put(id: string, tile: StoredTile) {
    this.data.set(id, tile);
  }
  async remove(ids: readonly string[]) {
    for (const id of ids) this.data.delete(id);
  }
}

const now = (work: () => void) => work();

function page(store: TileStore, make: MakeTile, limit = 512) {
  return new TileThumbnails(store, make, () => limit, now);
}

const record = (id: string, previewUrl?: string): TileSource => ({ id, dataUrl: `data:image/jpeg;base64,${id}`, previewUrl });
const shrink: MakeTile = async (url, limit) => `tile(${limit}):${url}`;

describe("TileThumbnails", () => {
  it("makes each older record's tile once, from the picture its tile shows, and keeps it across starts", async () => {
    const store = new MemoryTiles();
    const make = vi.fn(shrink);
    const records = [record("a"), record("b", "data:image/jpeg;base64,preview-b")];

    const first = page(store, make);
    await first.sync(records);
    await first.idle();
    expect(make.mock.calls).toEqual([
      ["data:image/jpeg;base64,a", 512],
      ["data:image/jpeg;base64,preview-b", 512],
    ]);
    expect(first.tileFor("b")).toBe("tile(512):data:image/jpeg;base64,preview-b");
    expect([...store.data.keys()]).toEqual(["a", "b"]);

    // The next start reads them back and makes none again; a gallery asking again changes nothing.
    const again = page(store, make);
    await again.sync(records);
    await again.ensure(records);
    await again.idle();
    expect(make).toHaveBeenCalledTimes(2);
    expect(again.tileFor("a")).toBe("tile(512):data:image/jpeg;base64,a");
  });

  it("a record read from its list gets its tile from the stored picture it shows; one whose picture is gone gets none", async () => {
    const preview = "data:image/jpeg;base64,preview-b";
    const stored = new Map<string, string>([[storageKeys.edits, JSON.stringify([record("a"), record("b", preview), record("c")])]]);
    await attachDurableStore(
      {
        load: async (keys) => new Map(keys.flatMap((k) => (stored.has(k) ? [[k, stored.get(k)!] as const] : []))),
        put: async (key, value) => void stored.set(key, value),
        remove: async (key) => void stored.delete(key),
        write: async (changes) => changes.forEach((value, key) => (value === null ? stored.delete(key) : stored.set(key, value))),
      },
      pictureKeys,
    );
    try {
      const listed = readList<TileSource>(storageKeys.edits);
      expect(listed.map((r) => r.dataUrl.startsWith("data:"))).toEqual([false, false, false]);
      // b's tile shows its preview: its picture is not needed.
      stored.delete(`${storageKeys.edits}/b/dataUrl`);
      stored.delete(`${storageKeys.edits}/c/dataUrl`);
      const make = vi.fn(shrink);
      const tiles = page(new MemoryTiles(), make);
      await tiles.sync(listed);
      await tiles.idle();
      expect(make.mock.calls).toEqual([
        ["data:image/jpeg;base64,a", 512],
        [preview, 512],
      ]);
      expect(tiles.tileFor("c")).toBeUndefined();
    } finally {
      detachDurableStore();
    }
  });

  it("a tile made for a smaller screen is made again, and stands in meanwhile", async () => {
    const store = new MemoryTiles();
    const first = page(store, shrink);
    await first.ensure([record("a")]);
    await first.idle();
    const sharper = page(store, shrink, 1024);
    await sharper.load();
    expect([sharper.tileFor("a"), sharper.anyTileFor("a")]).toEqual([undefined, "tile(512):data:image/jpeg;base64,a"]);
    await sharper.ensure([record("a")]);
    await sharper.idle();
    expect(sharper.tileFor("a")).toBe("tile(1024):data:image/jpeg;base64,a");
  });

  it("drops the tiles of records no longer listed", async () => {
    const store = new MemoryTiles();
    const tiles = page(store, shrink);
    await tiles.sync([record("a"), record("b")]);
    await tiles.idle();
    await page(store, shrink).sync([record("b")]);
    expect([...store.data.keys()]).toEqual(["b"]);
  });

  it("does not keep or retry a tile that cannot be made; the record's own picture stays", async () => {
    const store = new MemoryTiles();
    const make = vi.fn<MakeTile>().mockResolvedValueOnce(null).mockRejectedValueOnce(new Error("no canvas"));
    const tiles = page(store, make);
    await tiles.ensure([record("a"), record("b")]);
    await tiles.idle();
    await tiles.ensure([record("a"), record("b")]);
    await tiles.idle();
    expect(make).toHaveBeenCalledTimes(2);
    expect(tiles.tileFor("a")).toBeUndefined();
    expect(store.data.size).toBe(0);
  });

  it("makes a sharper tile when the screen's pixel ratio has grown", async () => {
    const store = new MemoryTiles();
    const small = page(store, shrink, 512);
    await small.ensure([record("a")]);
    await small.idle();
    const sharper = page(store, vi.fn(shrink), 1024);
    await sharper.load();
    expect(sharper.tileFor("a")).toBeUndefined();
    await sharper.ensure([record("a")]);
    await sharper.idle();
    expect(sharper.tileFor("a")).toBe("tile(1024):data:image/jpeg;base64,a");
  });

  it("makes two tiles at a time, so that a new capture's thumbnail never queues behind the rest", async () => {
    const pending: (() => void)[] = [];
    const make = vi.fn<MakeTile>((url) => new Promise((done) => pending.push(() => done(`tile:${url}`))));
    const tiles = page(new MemoryTiles(), make);
    await tiles.ensure(["a", "b", "c", "d"].map((id) => record(id)));
    expect(make).toHaveBeenCalledTimes(2);
    pending.shift()!();
    await vi.waitFor(() => expect(make).toHaveBeenCalledTimes(3));
    while (pending.length > 0) {
      pending.shift()!();
      await new Promise((done) => setTimeout(done, 0));
    }
    await tiles.idle();
    expect(["a", "b", "c", "d"].map((id) => tiles.tileFor(id))).toEqual(["a", "b", "c", "d"].map((id) => `tile:data:image/jpeg;base64,${id}`));
  });

  it("keeps tiles without the canvas's sRGB profile, and drops it once from tiles kept with it", async () => {
    const withProfile = url(tagged(profileSegment(utf16("sRGB"))));
    const store = new MemoryTiles();
    store.data.set("old", { url: withProfile, limit: 512 });
    const tiles = page(store, async () => withProfile);
    await tiles.ensure([record("old"), record("new")]);
    await tiles.idle();
    await vi.waitFor(() => expect(store.data.get("old")?.url).toBe(url(jpeg)));
    expect([tiles.tileFor("old"), tiles.tileFor("new"), store.data.get("new")?.url]).toEqual([url(jpeg), url(jpeg), url(jpeg)]);
  });

  it("sizes tiles at twice a tile's width in device pixels", () => {
    expect([tileLimit(1), tileLimit(0.5), tileLimit(2), tileLimit(1.5)]).toEqual([512, 512, 1024, 768]);
  });
});
