// A gallery as a PDF: one A4 portrait page per picture, the picture centred and never enlarged,
// embedded in the encoding its data has (JPEG thumbnails stay JPEG bytes, never re-encoded).

import type { jsPDF } from "jspdf";
import { placeOnPage, sniffImageFormat, type PdfImageFormat } from "./pdf-layout";
import { downloadUrl } from "./save-all";

export interface PdfItem {
  dataUrl: string;
}

export interface DecodedPicture {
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

/** Decodes one picture; rejects when the web view cannot decode it or the writer cannot place it. */
export function decodePicture(dataUrl: string): Promise<DecodedPicture> {
  const format = sniffImageFormat(dataUrl);
  if (!format) return Promise.reject(new Error("not a picture the PDF writer can place"));
  return new Promise((resolve, reject) => {
    const image = new Image();
    image.onload = () => resolve({ dataUrl, format, width: image.naturalWidth, height: image.naturalHeight });
    image.onerror = () => reject(new Error("picture cannot be decoded"));
    image.src = dataUrl;
  });
}

/** Writes the decoded pictures into a new document, one page each, in the order given. */
export function buildPdf(Writer: PdfWriter, pictures: readonly DecodedPicture[]): jsPDF {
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
 * decoded no document is made (the promise still resolves, to false).
 */
export async function exportItemsToPdf(items: readonly PdfItem[], title: string): Promise<boolean> {
  const Writer = await loadPdfWriter();
  let pictures: DecodedPicture[];
  try {
    pictures = await Promise.all(items.map((item) => decodePicture(item.dataUrl)));
  } catch {
    return false;
  }
  const doc = buildPdf(Writer, pictures);
  const url = URL.createObjectURL(doc.output("blob"));
  downloadUrl(url, `${title}.pdf`);
  // The download has read the blob by the time the page is idle again; a minute is generous.
  setTimeout(() => URL.revokeObjectURL(url), 60_000);
  return true;
}
