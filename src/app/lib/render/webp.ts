// WebP encoding for canvases that cannot produce it: libwebp compiled to wasm, shipped with the
// pages as files of our own (never fetched from elsewhere) and loaded on the first WebP export.

import simdWasmUrl from "@jsquash/webp/codec/enc/webp_enc_simd.wasm?url";
import plainWasmUrl from "@jsquash/webp/codec/enc/webp_enc.wasm?url";

type Encode = (data: ImageData, options?: { quality?: number }) => Promise<ArrayBuffer>;

let encoder: Promise<Encode> | undefined;

function loadEncoder(): Promise<Encode> {
  encoder ??= (async () => {
    const module = await import("@jsquash/webp/encode");
    await module.init({
      locateFile: (path: string) => (path.includes("simd") ? simdWasmUrl : plainWasmUrl),
    });
    return module.default;
  })().catch((error: unknown) => {
    encoder = undefined; // let a later export try again
    throw error;
  });
  return encoder;
}

/** Encodes RGBA pixels as WebP at quality 0 … 100. */
export async function encodeWebp(pixels: ImageData, quality: number): Promise<ArrayBuffer> {
  const encode = await loadEncoder();
  return encode(pixels, { quality });
}
