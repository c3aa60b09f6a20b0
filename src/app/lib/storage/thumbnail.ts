// JPEG thumbnails of the pictures kept in the lists and snapshots, remembered for the last few
// inputs: the Editor thumbnails the same picture for the current capture and the edit state.

const memoLimit = 8;

/** Key: the limit in decimal, ":", the whole input. Insertion order is the order of eviction. */
const memo = new Map<string, Promise<string>>();

export const defaultThumbnailLimit = 1920;
const jpegQuality = 0.85;

/** The thumbnail size: never enlarged, longest side at most `limit`, no side under 1. */
export function thumbnailSize(width: number, height: number, limit: number): { width: number; height: number } {
  const s = Math.min(1, limit / Math.max(width, height));
  return {
    width: Math.max(1, Math.round(width * s)),
    height: Math.max(1, Math.round(height * s)),
  };
}

function decode(dataUrl: string): Promise<HTMLImageElement | null> {
  return new Promise((resolve) => {
    const img = new Image();
    img.onload = () => resolve(img);
    img.onerror = () => resolve(null);
    img.src = dataUrl;
  });
}

async function makeThumbnail(dataUrl: string, limit: number): Promise<string> {
  const img = await decode(dataUrl);
  if (!img) return dataUrl;
  const size = thumbnailSize(img.naturalWidth, img.naturalHeight, limit);
  const canvas = document.createElement("canvas");
  canvas.width = size.width;
  canvas.height = size.height;
  const ctx = canvas.getContext("2d");
  if (!ctx) return dataUrl;
  // JPEG has no alpha: transparent areas come out black (painted first, the same in every engine).
  ctx.fillStyle = "#000000";
  ctx.fillRect(0, 0, size.width, size.height);
  ctx.drawImage(img, 0, 0, size.width, size.height);
  const url = canvas.toDataURL("image/jpeg", jpegQuality);
  canvas.width = 0;
  canvas.height = 0;
  return url;
}

/**
 * A JPEG data URL (quality 0.85) of the picture with its longer side at most `limit`, or the input
 * itself when it cannot be decoded or drawn. Calls for the same input share one decoding.
 */
export function downscaleToJpeg(dataUrl: string, limit = defaultThumbnailLimit): Promise<string> {
  const key = `${limit}:${dataUrl}`;
  const known = memo.get(key);
  if (known) return known;
  const pending = makeThumbnail(dataUrl, limit).catch(() => dataUrl);
  memo.set(key, pending);
  if (memo.size > memoLimit) memo.delete(memo.keys().next().value!);
  return pending;
}
