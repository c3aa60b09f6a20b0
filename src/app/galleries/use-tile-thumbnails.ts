import { useEffect, useSyncExternalStore } from "react";
import { tileThumbnails, type TileSource } from "../lib/storage/tile-thumbnails";

/**
 * The tile-sized picture of each record shown (the record's own thumbnail until its tile is
 * made); asks for the tiles still missing. Re-renders as tiles arrive.
 */
export function useTileThumbnails(items: readonly TileSource[]): (item: TileSource) => string {
  const tiles = tileThumbnails();
  useSyncExternalStore(tiles.subscribe, tiles.snapshot);
  useEffect(() => {
    void tiles.ensure(items);
  }, [tiles, items]);
  return (item) => tiles.tileFor(item.id) ?? item.previewUrl ?? item.dataUrl;
}
