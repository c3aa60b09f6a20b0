import { useEffect, useSyncExternalStore } from "react";
import { prepareTileDates } from "../lib/gallery";
import { useI18n } from "../lib/i18n";
import { isStoredPicture } from "../lib/storage/stored-pictures";
import { runWhenIdle, tileThumbnails, type TileSource } from "../lib/storage/tile-thumbnails";
import { tilePicturePool } from "./tile-picture-pool";

/** A transparent pixel: what a tile shows while its picture is being made. */
export const blankTilePicture = "data:image/gif;base64,R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7";

/**
 * The tile-sized picture of each record shown (until its tile is made, the record's own thumbnail
 * where the record holds it, else its tile for a smaller screen or a blank); asks for the tiles
 * still missing. Re-renders as tiles arrive.
 */
export function useTileThumbnails(items: readonly TileSource[]): (item: TileSource) => string {
  const tiles = tileThumbnails();
  useSyncExternalStore(tiles.subscribe, tiles.snapshot);
  useEffect(() => {
    void tiles.ensure(items);
  }, [tiles, items]);
  return (item) => {
    const own = item.previewUrl ?? item.dataUrl;
    const fit = tiles.tileFor(item.id);
    if (fit) return fit;
    if (!isStoredPicture(own)) return own;
    // Kept apart, the record's own picture is not at hand: a tile made for a smaller screen is
    // better than none while the sharper one is made.
    return tiles.anyTileFor(item.id) ?? blankTilePicture;
  };
}

/**
 * Gets the galleries ready while none is open: the picture elements of their tiles, for every
 * record whose tile is made, as the records and their tiles change (without rendering again),
 * and the formatters of the tiles' dates.
 */
export function useGalleriesAhead(...lists: readonly (readonly TileSource[])[]): void {
  const { lang } = useI18n();
  useEffect(() => runWhenIdle(() => prepareTileDates(lang)), [lang]);
  useEffect(() => {
    const tiles = tileThumbnails();
    const prepare = () => tilePicturePool().prepare(lists.flatMap((list) => list.flatMap((r) => tiles.tileFor(r.id) ?? [])));
    prepare();
    return tiles.subscribe(prepare);
  }, lists);
}
