// Tile-sized thumbnails of the gallery records, kept beside the records by their id in a
// database of their own (the records themselves are unchanged). A gallery tile is a few hundred
// pixels wide; decoding the records' 1920 px thumbnails for thirty of them made opening a
// gallery slow and cost hundreds of megabytes of decoded pictures.
//
// New records get their tile as soon as the page is idle; records from before get theirs once,
// in the background after start-up, and keep it from then on. Until a record's tile exists its
// gallery tile shows the record's own thumbnail where the record holds it, else nothing yet.

import { withStoredPictures } from "./cache";
import { storageKeys } from "./keys";
import { readList } from "./lists";
import { openTileDatabase, tileDatabaseStore } from "./tile-db";
import { withoutSrgbProfile } from "./tile-picture";
import { thumbnailWithoutMemo } from "./thumbnail";

/** What a gallery tile shows: the preview when there is one, else the picture. */
export interface TileSource {
  id: string;
  dataUrl: string;
  previewUrl?: string;
}

export interface StoredTile {
  /** JPEG data URL. */
  url: string;
  /** The longest-side limit it was made for. */
  limit: number;
}

/** Where the tiles are kept. */
export interface TileStore {
  loadAll(): Promise<Map<string, StoredTile>>;
  put(id: string, tile: StoredTile): Promise<void>;
  remove(ids: readonly string[]): Promise<void>;
}

/** Makes a JPEG of the picture with its longest side at most `limit`; null when it cannot. */
export type MakeTile = (dataUrl: string, limit: number) => Promise<string | null>;

/** A tile is 250 to 460 CSS pixels wide across the grid's layouts: twice that, in device pixels. */
export const tileCssLimit = 512;

export function tileLimit(pixelRatio = typeof devicePixelRatio === "number" ? devicePixelRatio : 1): number {
  return Math.round(tileCssLimit * Math.max(1, pixelRatio));
}

/** Tiles in flight at once: few, so that a capture's own thumbnail never waits behind many. */
const inFlight = 2;

export class TileThumbnails {
  private readonly tiles = new Map<string, StoredTile>();
  /** Ids queued or being made, and ids whose picture could not be made this session. */
  private readonly queued = new Map<string, TileSource>();
  private readonly making = new Set<string>();
  private readonly failed = new Set<string>();
  private readonly listeners = new Set<() => void>();
  private loaded: Promise<void> | null = null;
  private version = 0;

  constructor(
    private readonly store: TileStore | null,
    private readonly make: MakeTile,
    private readonly limit: () => number = () => tileLimit(),
    private readonly whenIdle: (work: () => void) => void = runWhenIdle,
  ) {}

  /** Loads the kept tiles (once). */
  load(): Promise<void> {
    this.loaded ??= (this.store?.loadAll() ?? Promise.resolve(new Map<string, StoredTile>())).then(
      (stored) => {
        for (const [id, kept] of stored) {
          if (this.tiles.has(id)) continue;
          // Tiles kept before profiles were left out lose theirs once, and are kept so.
          const url = withoutSrgbProfile(kept.url);
          const tile = url === kept.url ? kept : { ...kept, url };
          this.tiles.set(id, tile);
          if (tile !== kept) void this.keep(id, tile);
        }
        this.changed();
      },
      (error: unknown) => console.warn("[storage] tile thumbnails not loaded:", error),
    );
    return this.loaded;
  }

  /** The tile's picture for a record, when it has one fit for the current screen. */
  tileFor(id: string): string | undefined {
    const tile = this.tiles.get(id);
    return tile && tile.limit >= this.limit() ? tile.url : undefined;
  }

  /** The tile's picture for a record, whatever screen it was made for. */
  anyTileFor(id: string): string | undefined {
    return this.tiles.get(id)?.url;
  }

  /** Changes whenever a tile comes or goes (for rendering). */
  snapshot = (): number => this.version;

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  /** Queues a tile for each record that has none (or one made for a smaller screen). */
  async ensure(records: readonly TileSource[]): Promise<void> {
    await this.load();
    let added = false;
    for (const record of records) {
      const id = record.id;
      if (this.tileFor(id) || this.failed.has(id) || this.making.has(id) || this.queued.has(id)) continue;
      this.queued.set(id, record);
      added = true;
    }
    if (added) this.pump();
  }

  /**
   * The background pass: drops the tiles of records no longer in any list, and queues the
   * missing ones, newest records first.
   */
  async sync(records: readonly TileSource[]): Promise<void> {
    await this.load();
    const alive = new Set(records.map((r) => r.id));
    const orphans = [...this.tiles.keys()].filter((id) => !alive.has(id));
    if (orphans.length > 0) {
      for (const id of orphans) this.tiles.delete(id);
      this.changed();
      await this.store?.remove(orphans).catch((error: unknown) => console.warn("[storage] tiles not removed:", error));
    }
    await this.ensure(records);
  }

  /** Settles once nothing is queued or being made (tests). */
  async idle(): Promise<void> {
    while (this.queued.size > 0 || this.making.size > 0) await new Promise((done) => setTimeout(done, 5));
  }

  private pump(): void {
    while (this.making.size < inFlight && this.queued.size > 0) {
      const [id, record] = this.queued.entries().next().value as [string, TileSource];
      this.queued.delete(id);
      this.making.add(id);
      this.whenIdle(() => void this.makeOne(record).finally(() => {
        this.making.delete(id);
        this.pump();
      }));
    }
  }

  private async makeOne(record: TileSource): Promise<void> {
    const limit = this.limit();
    // A record read from its list refers to its picture: read only now (the one the tile shows),
    // and let go once made.
    const field = record.previewUrl !== undefined ? "previewUrl" : "dataUrl";
    let source: TileSource | null;
    try {
      [source] = await withStoredPictures([record], [field]);
    } catch (error) {
      console.warn("[storage] tile picture not read:", error);
      source = null;
    }
    const made = source ? await this.make(source[field] ?? source.dataUrl, limit).catch(() => null) : null;
    if (!made) {
      this.failed.add(record.id);
      return;
    }
    const tile = { url: withoutSrgbProfile(made), limit };
    this.tiles.set(record.id, tile);
    this.changed();
    await this.keep(record.id, tile);
  }

  private keep(id: string, tile: StoredTile): Promise<void> {
    return this.store?.put(id, tile).catch((error: unknown) => console.warn("[storage] tile not kept:", error)) ?? Promise.resolve();
  }

  private changed(): void {
    this.version++;
    for (const listener of this.listeners) listener();
  }
}

/** Runs work once the page is idle (or in 50 ms where the engine cannot tell). */
export function runWhenIdle(work: () => void): void {
  const idle = (globalThis as { requestIdleCallback?: (cb: () => void, options?: { timeout: number }) => number })
    .requestIdleCallback;
  if (idle) idle(work, { timeout: 2000 });
  else setTimeout(work, 50);
}

/** The records of the three gallery lists. */
export function galleryRecords(): TileSource[] {
  return [storageKeys.captures, storageKeys.edits, storageKeys.mocks].flatMap((key) => readList<TileSource>(key));
}

let shared: TileThumbnails | null = null;

/** The page's tiles, kept in their database (in memory only where there is none). */
export function tileThumbnails(): TileThumbnails {
  if (!shared) {
    const factory = typeof indexedDB === "undefined" ? undefined : indexedDB;
    const store = factory ? tileDatabaseStore(openTileDatabase(factory)) : null;
    shared = new TileThumbnails(store, thumbnailWithoutMemo);
  }
  return shared;
}

/** After start-up: tiles for the records made before tiles were kept, and none for removed ones. */
export function startTileThumbnails(): Promise<void> {
  return tileThumbnails().sync(galleryRecords());
}

/** A new record's tile, made once the page is idle. */
export function queueTileThumbnail(record: TileSource): void {
  void tileThumbnails().ensure([record]);
}
