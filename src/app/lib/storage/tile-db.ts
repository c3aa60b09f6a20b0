// The database of the gallery tiles: one object store of tiles by record id. It is a database
// of its own so that the pictures' database keeps its layout.

import { requestDone, transactionDone } from "./picture-db";
import type { StoredTile, TileStore } from "./tile-thumbnails";

const dbName = "lumacrest_tiles";
const storeName = "tiles";

export function openTileDatabase(factory: IDBFactory): Promise<IDBDatabase> {
  const request = factory.open(dbName, 1);
  request.onupgradeneeded = () => {
    if (!request.result.objectStoreNames.contains(storeName)) request.result.createObjectStore(storeName);
  };
  return requestDone(request);
}

function isTile(value: unknown): value is StoredTile {
  const tile = value as StoredTile | null;
  return typeof tile?.url === "string" && typeof tile.limit === "number";
}

export function tileDatabaseStore(opened: Promise<IDBDatabase>): TileStore {
  const write = async (change: (store: IDBObjectStore) => void) => {
    const tx = (await opened).transaction(storeName, "readwrite");
    change(tx.objectStore(storeName));
    return transactionDone(tx);
  };
  return {
    async loadAll() {
      const store = (await opened).transaction(storeName, "readonly").objectStore(storeName);
      const [keys, values] = await Promise.all([requestDone(store.getAllKeys()), requestDone(store.getAll())]);
      const out = new Map<string, StoredTile>();
      keys.forEach((key, i) => {
        const value: unknown = values[i];
        if (typeof key === "string" && isTile(value)) out.set(key, value);
      });
      return out;
    },
    put: (id, tile) => write((store) => store.put(tile, id)),
    remove: (ids) => write((store) => ids.forEach((id) => store.delete(id))),
  };
}
