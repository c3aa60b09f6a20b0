// A picture's encoding and size read from the first bytes of its file, without decoding a pixel:
// the PDF needs only these to place a picture, and decoding thirty of them cost more than the
// whole document.

export type PdfImageFormat = "JPEG" | "PNG" | "WEBP" | "GIF" | "BMP";

export interface ImageHeader {
  format: PdfImageFormat;
  width: number;
  height: number;
}

const pngSignature = [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a];

function startsWith(bytes: Uint8Array, signature: readonly number[], at = 0): boolean {
  return signature.every((b, i) => bytes[at + i] === b);
}

function ascii(bytes: Uint8Array, at: number, length: number): string {
  return String.fromCharCode(...bytes.subarray(at, at + length));
}

export const be16 = (b: Uint8Array, at: number) => (b[at] << 8) | b[at + 1];
const be32 = (b: Uint8Array, at: number) => ((b[at] << 24) | (b[at + 1] << 16) | (b[at + 2] << 8) | b[at + 3]) >>> 0;
const le16 = (b: Uint8Array, at: number) => b[at] | (b[at + 1] << 8);
const le24 = (b: Uint8Array, at: number) => b[at] | (b[at + 1] << 8) | (b[at + 2] << 16);
const le32 = (b: Uint8Array, at: number) => (b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (b[at + 3] << 24)) | 0;

/** The encoding the bytes have, from their signature; none for anything else. */
export function imageFormatOf(bytes: Uint8Array): PdfImageFormat | null {
  if (startsWith(bytes, [0xff, 0xd8, 0xff])) return "JPEG";
  if (startsWith(bytes, pngSignature)) return "PNG";
  if (ascii(bytes, 0, 4) === "GIF8") return "GIF";
  if (bytes.length >= 12 && ascii(bytes, 0, 4) === "RIFF" && ascii(bytes, 8, 4) === "WEBP") return "WEBP";
  if (startsWith(bytes, [0x42, 0x4d])) return "BMP";
  return null;
}

function pngSize(b: Uint8Array): [number, number] | null {
  // The first chunk is always IHDR: length 13, then width and height.
  if (b.length < 24 || be32(b, 8) !== 13 || ascii(b, 12, 4) !== "IHDR") return null;
  return [be32(b, 16), be32(b, 20)];
}

/** Start-of-frame markers carry the size; C4 (Huffman tables), C8 and CC (arithmetic tables) do not. */
export const isStartOfFrame = (marker: number) => marker >= 0xc0 && marker <= 0xcf && marker !== 0xc4 && marker !== 0xc8 && marker !== 0xcc;

function jpegSize(b: Uint8Array): [number, number] | null {
  let at = 2;
  while (at + 4 <= b.length) {
    if (b[at] !== 0xff) return null;
    const marker = b[at + 1];
    if (marker === 0xff) {
      at += 1; // fill byte
      continue;
    }
    // Markers without a length: temporary use and the restart markers.
    if (marker === 0x01 || (marker >= 0xd0 && marker <= 0xd7)) {
      at += 2;
      continue;
    }
    if (marker === 0xd9 || marker === 0xda) return null; // end of image or scan data before any frame
    const length = be16(b, at + 2);
    if (length < 2) return null;
    if (isStartOfFrame(marker)) {
      if (length < 7 || at + 9 > b.length) return null;
      return [be16(b, at + 7), be16(b, at + 5)];
    }
    at += 2 + length;
  }
  return null;
}

function webpSize(b: Uint8Array): [number, number] | null {
  if (b.length < 30) return null;
  const chunk = ascii(b, 12, 4);
  if (chunk === "VP8 ") {
    // Lossy: a key frame's start code, then 14-bit width and height (the top two bits scale).
    if (!startsWith(b, [0x9d, 0x01, 0x2a], 23)) return null;
    return [le16(b, 26) & 0x3fff, le16(b, 28) & 0x3fff];
  }
  if (chunk === "VP8L") {
    // Lossless: a signature byte, then width - 1 and height - 1 in 14 bits each.
    if (b[20] !== 0x2f) return null;
    const bits = (b[21] | (b[22] << 8) | (b[23] << 16) | (b[24] << 24)) >>> 0;
    return [(bits & 0x3fff) + 1, ((bits >>> 14) & 0x3fff) + 1];
  }
  if (chunk === "VP8X") return [le24(b, 24) + 1, le24(b, 27) + 1];
  return null;
}

function gifSize(b: Uint8Array): [number, number] | null {
  return b.length < 10 ? null : [le16(b, 6), le16(b, 8)];
}

function bmpSize(b: Uint8Array): [number, number] | null {
  // A negative height marks rows stored top down.
  return b.length < 26 ? null : [le32(b, 18), Math.abs(le32(b, 22))];
}

const sizeReaders: Record<PdfImageFormat, (b: Uint8Array) => [number, number] | null> = {
  PNG: pngSize,
  JPEG: jpegSize,
  WEBP: webpSize,
  GIF: gifSize,
  BMP: bmpSize,
};

/**
 * The encoding and size in pixels read from the file's header; none when the bytes are not a
 * picture the PDF writer can place, or their header is cut short or malformed.
 */
export function readImageHeader(bytes: Uint8Array): ImageHeader | null {
  const format = imageFormatOf(bytes);
  if (!format) return null;
  const size = sizeReaders[format](bytes);
  if (!size || !(size[0] > 0) || !(size[1] > 0)) return null;
  return { format, width: size[0], height: size[1] };
}

/**
 * The bytes of a data URL (base64 or percent-encoded); with `maxChars`, only of about that many
 * characters of its data. None when it is not a data URL or its data does not decode.
 */
export function dataUrlBytes(dataUrl: string, maxChars = Infinity): Uint8Array | null {
  const comma = dataUrl.indexOf(",");
  if (!dataUrl.startsWith("data:") || comma < 0) return null;
  const base64 = dataUrl.slice(5, comma).endsWith(";base64");
  let data = dataUrl.slice(comma + 1, Number.isFinite(maxChars) ? comma + 1 + maxChars : undefined);
  try {
    if (base64) {
      if (data.length < dataUrl.length - comma - 1) data = data.slice(0, data.length - (data.length % 4));
      return nativeFromBase64 ? nativeFromBase64(data) : binaryBytes(atob(data));
    }
    return percentBytes(data);
  } catch {
    return null;
  }
}

/** The engine's own base64 decoder where it has one: no binary string in between. */
const nativeFromBase64 = (Uint8Array as unknown as { fromBase64?: (text: string) => Uint8Array }).fromBase64?.bind(Uint8Array);

function binaryBytes(text: string): Uint8Array {
  const bytes = new Uint8Array(text.length);
  for (let i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i);
  return bytes;
}

/** Percent escapes stand for bytes, not UTF-8 text; an escape cut off at the end is dropped. */
function percentBytes(text: string): Uint8Array {
  const out: number[] = [];
  for (let i = 0; i < text.length; i++) {
    if (text[i] !== "%") {
      out.push(text.charCodeAt(i) & 0xff);
      continue;
    }
    const hex = text.slice(i + 1, i + 3);
    if (hex.length < 2) break;
    if (!/^[0-9a-f]{2}$/i.test(hex)) throw new URIError("bad escape");
    out.push(parseInt(hex, 16));
    i += 2;
  }
  return Uint8Array.from(out);
}
