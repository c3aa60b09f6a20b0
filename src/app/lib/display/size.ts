// How large the preview's display copy of a picture is: enough for the area it is shown in, with
// room for a little zoom, and never larger than the picture itself.

import { thumbnailSize } from "../storage/thumbnail-draw";

/** The copy's longest side for an area: twice the area's longest side in device pixels. */
export function displayLimit(areaWidth: number, areaHeight: number, devicePixelRatio: number): number {
  const ratio = devicePixelRatio > 0 ? devicePixelRatio : 1;
  return Math.max(1, Math.ceil(2 * Math.max(areaWidth, areaHeight, 1) * ratio));
}

/** The copy's size for a picture: the picture's own shape, longest side at most `limit`. */
export function displaySize(width: number, height: number, limit: number): { width: number; height: number } {
  return thumbnailSize(width, height, limit);
}

/**
 * The limit of a sharper copy, or null when the one shown is sharp enough: the picture is drawn
 * `shownLongest` device pixels long on screen and its copy is `copyLongest` pixels long. A sharper
 * copy is made only when the screen shows more pixels than the copy has, and never beyond the
 * picture's own `naturalLongest`.
 */
export function sharperLimit(shownLongest: number, copyLongest: number, naturalLongest: number): number | null {
  if (copyLongest >= naturalLongest || shownLongest <= copyLongest) return null;
  return Math.min(naturalLongest, Math.ceil(2 * shownLongest));
}
