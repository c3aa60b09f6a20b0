// Makes a display copy: decodes the picture and draws it at the copy's size. Runs in the display
// worker, or on the page where no worker can draw.

import { dataUrlBlob } from "./decode";
import { displaySize } from "./size";

export interface MadeCopy {
  bitmap: ImageBitmap;
  /** The picture's own size. */
  width: number;
  height: number;
  /**
   * The largest limit the copy stands in for: its own longest side when absent. The host's copy
   * of a capture is made for the window the preview lies in, so it has every pixel the preview
   * shows at the fit; it stands in for twice its size, as a copy made here for the preview would.
   */
  servesLimit?: number;
}

/** null when the picture cannot be decoded. */
export async function makeCopy(dataUrl: string, limit: number): Promise<MadeCopy | null> {
  const blob = dataUrlBlob(dataUrl);
  if (!blob) return null;
  let full: ImageBitmap;
  try {
    full = await createImageBitmap(blob);
  } catch {
    return null;
  }
  const { width, height } = full;
  const size = displaySize(width, height, limit);
  if (size.width === width && size.height === height) return { bitmap: full, width, height };
  try {
    const canvas = new OffscreenCanvas(size.width, size.height);
    const ctx = canvas.getContext("2d");
    if (!ctx) throw new TypeError("no 2D context");
    // Mipmapped ("medium") rather than bicubic ("high"): several times faster on a 4K picture
    // (about 30 against 70 to 130 ms here), while the copy is only ever shown, never exported.
    ctx.imageSmoothingQuality = "medium";
    ctx.drawImage(full, 0, 0, size.width, size.height);
    return { bitmap: canvas.transferToImageBitmap(), width, height };
  } finally {
    full.close();
  }
}
