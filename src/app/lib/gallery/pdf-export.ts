// A gallery as a PDF: one A4 portrait page per picture, the picture centred and never enlarged,
// embedded in the encoding its data has (JPEG thumbnails stay JPEG bytes, never re-encoded).

import type { jsPDF } from "jspdf";
import { dataUrlBytes, readImageHeader } from "./image-header";
import { isWholeJpeg } from "./jpeg-structure";
import { placeOnPage, type PdfImageFormat } from "./pdf-layout";
import { downloadUrl } from "./save-all";

export interface PdfItem {
  dataUrl: string;
}

/** A picture with what placing it needs: its bytes, their encoding and its size in pixels. */
export interface PdfPicture {
  dataUrl: string;
  bytes: Uint8Array;
  format: PdfImageFormat;
  width: number;
  height: number;
}

type PdfWriter = typeof jsPDF;

let writer: Promise<PdfWriter> | null = null;

/** The PDF writer, loaded on first use; later exports reuse it. */
export function loadPdfWriter(): Promise<PdfWriter> {
  writer ??= import("jspdf").then((module) => module.jsPDF).catch((error: unknown) => {
    writer = null;
    throw error;
  });
  return writer;
}

/**
 * The picture's bytes, encoding and size, read from its header: no pixel is decoded. None when
 * the data is not a picture the writer can place, its header is malformed, or a JPEG's file is
 * not whole (cut short, broken segments): such a picture cannot be decoded. The writer decodes
 * the other encodings itself and fails on broken data, which makes no document either.
 */
export function readPicture(dataUrl: string): PdfPicture | null {
  const bytes = dataUrlBytes(dataUrl);
  const header = bytes && readImageHeader(bytes);
  if (!bytes || !header) return null;
  if (header.format === "JPEG" && !isWholeJpeg(bytes)) return null;
  return { dataUrl, bytes, ...header };
}

/** Writes the pictures into a new document, one page each, in the order given. */
export function buildPdf(Writer: PdfWriter, pictures: readonly PdfPicture[]): jsPDF {
  const doc = new Writer();
  const pageWidth = doc.internal.pageSize.getWidth();
  const pageHeight = doc.internal.pageSize.getHeight();
  pictures.forEach((picture, index) => {
    if (index > 0) doc.addPage();
    const place = placeOnPage(pageWidth, pageHeight, picture.width, picture.height);
    // Bytes rather than the data URL, and an alias of our own: the writer then neither decodes
    // the text again nor hashes every byte to name the picture.
    doc.addImage(picture.bytes, picture.format, place.x, place.y, place.width, place.height, `picture${index}`);
  });
  return doc;
}

/**
 * Builds a PDF of the items and downloads it as title + ".pdf". When any picture cannot be
 * read no document is made (the promise resolves to false, or rejects when the writer fails).
 */
export async function exportItemsToPdf(items: readonly PdfItem[], title: string): Promise<boolean> {
  const Writer = await loadPdfWriter();
  const pictures: PdfPicture[] = [];
  for (const item of items) {
    const picture = readPicture(item.dataUrl);
    if (!picture) return false;
    pictures.push(picture);
  }
  const doc = buildPdf(Writer, pictures);
  const url = URL.createObjectURL(doc.output("blob"));
  downloadUrl(url, `${title}.pdf`);
  // The download has read the blob by the time the page is idle again; a minute is generous.
  setTimeout(() => URL.revokeObjectURL(url), 60_000);
  return true;
}
