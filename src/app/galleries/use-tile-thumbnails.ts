import { useEffect, useSyncExternalStore } from "react";
import { tileThumbnails, type TileSource } from "../lib/storage/tile-thumbnails";
import { tilePicturePool } from "./tile-picture-pool";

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

/**
 * Keeps the picture elements of the galleries' tiles ready while no gallery is open, for every
 * record whose tile is made, as the records and their tiles change (without rendering again).
 */
export function useTilePicturesAhead(...lists: readonly (readonly TileSource[])[]): void {
  useEffect(() => {
    const tiles = tileThumbnails();
    const prepare = () => tilePicturePool().prepare(lists.flatMap((list) => list.flatMap((r) => tiles.tileFor(r.id) ?? [])));
    prepare();
    return tiles.subscribe(prepare);
  }, lists);
}
