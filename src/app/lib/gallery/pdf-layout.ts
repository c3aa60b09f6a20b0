// Where a picture goes on a PDF page: its pixels taken as millimetres, shrunk to fit the page
// (never enlarged) and centred both ways.

import { dataUrlBytes, imageFormatOf, type PdfImageFormat } from "./image-header";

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

export type { PdfImageFormat };

/**
 * The encoding the data URL's bytes really have, read from their first bytes (stored pictures are
 * JPEG thumbnails whatever their name or MIME label says). None when the data is not a picture
 * the PDF writer can place.
 */
export function sniffImageFormat(dataUrl: string): PdfImageFormat | null {
  // 16 base64 characters give the first 12 bytes, enough for every signature.
  const head = dataUrlBytes(dataUrl, 16);
  return head && imageFormatOf(head);
}
