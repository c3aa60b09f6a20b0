// The preview's first copy of a captured picture, made by the host from the pixels it encoded
// the PNG from: shown at once, where a copy made here would first decode the PNG. It comes just
// ahead of the picture's "capture-result" and belongs to that picture only; one that matches no
// picture, or that is not taken in time, is let go of.

import type { CaptureDisplayCopy } from "../commands";
import type { MadeCopy } from "./make-copy";

/**
 * A copy claimed by a picture that the editor does not show at once (a capture taken in the
 * background waits for its question) is kept this long for it.
 */
const keepMs = 60_000;

interface Arrived {
  urlLength: number;
  urlEnd: string;
  copy: Promise<MadeCopy | null>;
}

/** The copy that came last, its picture not yet. */
let arrived: Arrived | null = null;
/** The copy of the last picture that came, not yet shown. */
let claimed: { url: string; copy: Promise<MadeCopy | null> } | null = null;
let dropTimer: ReturnType<typeof setTimeout> | undefined;

function letGo(copy: Promise<MadeCopy | null>): void {
  void copy.then((made) => made?.bitmap.close());
}

/**
 * The copy's pixels in the top-left corner of a square as wide as its longest side, which the
 * surface shows in the picture's shape (it fills the surface from that corner and crops the
 * rest). A bitmap made of pixels here leaves a buffer of its size in the engine's drawing cache
 * for good: copies of every shape would add one each, and the host's copies of one window's
 * size are all of one square size.
 */
function squared(pixels: Uint8Array<ArrayBuffer>, width: number, height: number): ImageData {
  const side = Math.max(width, height);
  const square = new ImageData(side, side);
  if (width === side) {
    square.data.set(pixels);
  } else {
    const rowBytes = width * 4;
    for (let y = 0; y < height; y++) square.data.set(pixels.subarray(y * rowBytes, (y + 1) * rowBytes), y * side * 4);
  }
  return square;
}

function bitmapOf(payload: Partial<CaptureDisplayCopy>): Promise<MadeCopy | null> {
  const { width = 0, height = 0, pictureWidth = 0, pictureHeight = 0, pixels } = payload;
  if (!(width > 0 && height > 0 && pictureWidth > 0 && pictureHeight > 0)) return Promise.resolve(null);
  if (!(pixels instanceof Uint8Array) || pixels.length !== width * height * 4) return Promise.resolve(null);
  try {
    return createImageBitmap(squared(pixels, width, height)).then(
      (bitmap) => ({ bitmap, width: pictureWidth, height: pictureHeight, servesLimit: 2 * Math.max(width, height) }),
      () => null,
    );
  } catch {
    return Promise.resolve(null);
  }
}

/** A "capture-display-copy" came: its bitmap is made now, for the picture that follows. */
export function receiveDisplayCopy(payload: Partial<CaptureDisplayCopy> | null): void {
  if (arrived) letGo(arrived.copy);
  arrived = null;
  if (!payload || typeof payload.urlLength !== "number" || typeof payload.urlEnd !== "string" || !payload.urlEnd) return;
  arrived = { urlLength: payload.urlLength, urlEnd: payload.urlEnd, copy: bitmapOf(payload) };
}

/**
 * A "capture-result" came with `url`: the copy that came ahead of it is this picture's when it
 * was made for this very data URL. Any copy held for an earlier picture goes.
 */
export function claimDisplayCopy(url: string): void {
  const copy = arrived;
  arrived = null;
  dropClaimed();
  if (!copy) return;
  if (url.length !== copy.urlLength || !url.endsWith(copy.urlEnd)) {
    letGo(copy.copy);
    return;
  }
  claimed = { url, copy: copy.copy };
  dropTimer = setTimeout(dropClaimed, keepMs);
}

function dropClaimed(): void {
  clearTimeout(dropTimer);
  if (claimed) letGo(claimed.copy);
  claimed = null;
}

/**
 * The host's copy of the picture `url`, once: the caller owns its bitmap. null when there is
 * none for this picture.
 */
export function takeDisplayCopy(url: string): Promise<MadeCopy | null> | null {
  if (!claimed || claimed.url !== url) return null;
  const { copy } = claimed;
  claimed = null;
  clearTimeout(dropTimer);
  return copy;
}
