// A gallery as a PDF: one A4 portrait page per picture, the picture centred and never enlarged,
// embedded in the encoding its data has (JPEG thumbnails stay JPEG bytes, never re-encoded).

import type { jsPDF } from "jspdf";
import { readDataUrlHeader } from "./image-header";
import { placeOnPage, type PdfImageFormat } from "./pdf-layout";
import { downloadUrl } from "./save-all";

export interface PdfItem {
  dataUrl: string;
}

/** A picture with what placing it needs: its encoding and size in pixels. */
export interface PdfPicture {
  dataUrl: string;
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
 * The picture's encoding and size, read from its header: nothing is decoded. None when the data
 * is not a picture the writer can place or its header is malformed.
 */
export function readPicture(dataUrl: string): PdfPicture | null {
  const header = readDataUrlHeader(dataUrl);
  return header && { dataUrl, ...header };
}

/** Writes the pictures into a new document, one page each, in the order given. */
export function buildPdf(Writer: PdfWriter, pictures: readonly PdfPicture[]): jsPDF {
  const doc = new Writer();
  const pageWidth = doc.internal.pageSize.getWidth();
  const pageHeight = doc.internal.pageSize.getHeight();
  pictures.forEach((picture, index) => {
    if (index > 0) doc.addPage();
    const place = placeOnPage(pageWidth, pageHeight, picture.width, picture.height);
    doc.addImage(picture.dataUrl, picture.format, place.x, place.y, place.width, place.height);
  });
  return doc;
}

/**
 * Builds a PDF of the items and downloads it as title + ".pdf". When any picture cannot be
 * read no document is made (the promise still resolves, to false).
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
