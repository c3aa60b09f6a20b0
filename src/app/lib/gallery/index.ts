export { dateFilterIds, filterByDate, filterCounter, maxAgeMs, type DateFilterId } from "./date-filter";
export { placeOnPage, sniffImageFormat, type PdfImageFormat, type PlacedImage } from "./pdf-layout";
export { buildPdf, decodePicture, exportItemsToPdf, loadPdfWriter, type PdfItem } from "./pdf-export";
export { downloadAll, downloadUrl, saveAllFiles, saveAllPrefix, type GalleryViewId, type SaveAllFile } from "./save-all";
