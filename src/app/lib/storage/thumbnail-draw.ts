// The thumbnail's size and drawing, shared by the page and the thumbnail worker.

export const defaultThumbnailLimit = 1920;
export const jpegQuality = 0.85;

/** The thumbnail size: never enlarged, longest side at most `limit`, no side under 1. */
export function thumbnailSize(width: number, height: number, limit: number): { width: number; height: number } {
  const s = Math.min(1, limit / Math.max(width, height));
  return {
    width: Math.max(1, Math.round(width * s)),
    height: Math.max(1, Math.round(height * s)),
  };
}

type Context2D = CanvasRenderingContext2D | OffscreenCanvasRenderingContext2D;

/** Draws the picture scaled to `size`, onto black. */
export function drawThumbnail(ctx: Context2D, picture: CanvasImageSource, size: { width: number; height: number }): void {
  // JPEG has no alpha: transparent areas come out black (painted first, the same in every engine).
  ctx.fillStyle = "#000000";
  ctx.fillRect(0, 0, size.width, size.height);
  ctx.drawImage(picture, 0, 0, size.width, size.height);
}
