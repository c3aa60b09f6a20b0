// Where a picture goes on a PDF page: its pixels taken as millimetres, shrunk to fit the page
// (never enlarged) and centred both ways.

export interface PlacedImage {
  x: number;
  y: number;
  width: number;
  height: number;
}

export function placeOnPage(pageWidth: number, pageHeight: number, imageWidth: number, imageHeight: number): PlacedImage {
  const scale = Math.min(pageWidth / imageWidth, pageHeight / imageHeight, 1);
  const width = imageWidth * scale;
  const height = imageHeight * scale;
  return { x: (pageWidth - width) / 2, y: (pageHeight - height) / 2, width, height };
}

export type PdfImageFormat = "JPEG" | "PNG" | "WEBP" | "GIF" | "BMP";

const signatures: readonly [PdfImageFormat, readonly number[]][] = [
  ["JPEG", [0xff, 0xd8, 0xff]],
  ["PNG", [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]],
  ["GIF", [0x47, 0x49, 0x46, 0x38]],
  ["BMP", [0x42, 0x4d]],
];

/**
 * The encoding the data URL's bytes really have, read from their first bytes (stored pictures are
 * JPEG thumbnails whatever their name or MIME label says). None when the data is not a picture
 * the PDF writer can place.
 */
export function sniffImageFormat(dataUrl: string): PdfImageFormat | null {
  const comma = dataUrl.indexOf(",");
  if (!dataUrl.startsWith("data:") || comma < 0) return null;
  const header = dataUrl.slice(5, comma);
  // 16 base64 characters give the first 12 bytes, enough for every signature.
  const head = dataUrl.slice(comma + 1, comma + 17);
  let bytes: number[];
  try {
    const text = header.endsWith(";base64") ? atob(head.slice(0, head.length - (head.length % 4))) : decodeURIComponent(head);
    bytes = Array.from(text, (c) => c.charCodeAt(0));
  } catch {
    return null;
  }
  for (const [format, signature] of signatures) {
    if (signature.every((b, i) => bytes[i] === b)) return format;
  }
  const ascii = String.fromCharCode(...bytes);
  if (ascii.startsWith("RIFF") && ascii.slice(8, 12) === "WEBP") return "WEBP";
  return null;
}
