// Makes thumbnails away from the page's thread: decoding a 4K picture and encoding its JPEG
// take long enough to hold up the editor's first frame of a new capture.

import { drawThumbnail, jpegQuality, thumbnailSize } from "./thumbnail-draw";

export interface ThumbnailRequest {
  id: number;
  dataUrl: string;
  limit: number;
}

/** `url` null: the picture cannot be decoded; `unsupported`: the page has to make it itself. */
export type ThumbnailReply = { id: number; url: string | null } | { id: number; unsupported: true };

const base64Prefix = /^data:([^,;]*)(?:;[^,;]*)*;base64,/;

function decodeBase64(text: string): Uint8Array<ArrayBuffer> {
  const fromBase64 = (Uint8Array as unknown as { fromBase64?: (s: string) => Uint8Array<ArrayBuffer> }).fromBase64;
  if (fromBase64) return fromBase64(text);
  const binary = atob(text);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

function blobToDataUrl(blob: Blob): Promise<string> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => (typeof reader.result === "string" ? resolve(reader.result) : reject(new TypeError("no text")));
    reader.onerror = () => reject(reader.error ?? new TypeError("read failed"));
    reader.readAsDataURL(blob);
  });
}

async function makeThumbnail(dataUrl: string, limit: number): Promise<string | null> {
  const head = base64Prefix.exec(dataUrl);
  if (!head) throw new TypeError("not a base64 data URL");
  let bitmap: ImageBitmap;
  try {
    const bytes = decodeBase64(dataUrl.slice(head[0].length));
    bitmap = await createImageBitmap(new Blob([bytes], { type: head[1] || "application/octet-stream" }));
  } catch {
    return null;
  }
  try {
    const size = thumbnailSize(bitmap.width, bitmap.height, limit);
    const canvas = new OffscreenCanvas(size.width, size.height);
    const ctx = canvas.getContext("2d");
    if (!ctx) throw new TypeError("no 2D context");
    drawThumbnail(ctx, bitmap, size);
    bitmap.close();
    const jpeg = await canvas.convertToBlob({ type: "image/jpeg", quality: jpegQuality });
    canvas.width = 0;
    canvas.height = 0;
    return await blobToDataUrl(jpeg);
  } finally {
    bitmap.close();
  }
}

self.onmessage = (event: MessageEvent<ThumbnailRequest>) => {
  const { id, dataUrl, limit } = event.data;
  makeThumbnail(dataUrl, limit).then(
    (url) => postMessage({ id, url } satisfies ThumbnailReply),
    () => postMessage({ id, unsupported: true } satisfies ThumbnailReply),
  );
};
