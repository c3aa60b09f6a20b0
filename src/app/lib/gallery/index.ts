export { dateFilterIds, filterByDate, filterCounter, maxAgeMs, type DateFilterId } from "./date-filter";
export { readImageHeader, type ImageHeader } from "./image-header";
export { placeOnPage, sniffImageFormat, type PdfImageFormat, type PlacedImage } from "./pdf-layout";
export { buildPdf, exportItemsToPdf, loadPdfWriter, readPicture, type PdfItem, type PdfPicture } from "./pdf-export";
export { prepareTileDates, tileDate, tileLabel } from "./tile-label";
export { downloadAll, downloadUrl, saveAllFiles, saveAllPrefix, type GalleryViewId, type SaveAllFile } from "./save-all";
