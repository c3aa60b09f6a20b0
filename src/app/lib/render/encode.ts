import { canvasEncodes } from "./capabilities";
import { encodeWebp } from "./webp";

export type EncodedType = "image/png" | "image/jpeg" | "image/webp";

/** Standard base64 of bytes, in chunks so that big pictures do not overflow the call stack. */
export function bytesToBase64(bytes: Uint8Array): string {
  let text = "";
  const chunk = 0x8000;
  for (let i = 0; i < bytes.length; i += chunk) {
    text += String.fromCharCode(...bytes.subarray(i, i + chunk));
  }
  return btoa(text);
}

/**
 * Encodes a canvas as a data URL of the given type at quality 0 … 1 (read for JPEG and WebP).
 * Where the canvas cannot give WebP, the wasm encoder does it from the canvas's pixels.
 */
export async function encodeCanvas(
  canvas: HTMLCanvasElement,
  type: EncodedType,
  quality: number,
): Promise<string> {
  if (type !== "image/webp" || canvasEncodes(type)) return canvas.toDataURL(type, quality);
  const ctx = canvas.getContext("2d");
  if (!ctx) throw new Error("2D canvas context unavailable");
  const pixels = ctx.getImageData(0, 0, canvas.width, canvas.height);
  const webp = await encodeWebp(pixels, Math.round(quality * 100));
  return `data:image/webp;base64,${bytesToBase64(new Uint8Array(webp))}`;
}
