// The text-recognition engine, loaded on first use. Its worker, cores and English model are
// served from the app's own assets under /ocr/; nothing is fetched from anywhere else.

/** One worker for one picture. */
export interface RecognitionWorker {
  recognize(image: string): Promise<{ data: { text: string } }>;
  terminate(): Promise<unknown>;
}

/** Creates a worker for the "eng" model. */
export type CreateRecognitionWorker = () => Promise<RecognitionWorker>;

const ASSET_DIR = "/ocr";

export const createTesseractWorker: CreateRecognitionWorker = async () => {
  const { createWorker, OEM } = await import("tesseract.js");
  return createWorker("eng", OEM.LSTM_ONLY, {
    workerPath: `${ASSET_DIR}/worker.min.js`,
    corePath: ASSET_DIR,
    langPath: ASSET_DIR,
    // The policy allows workers from our own origin only, not from blob: addresses.
    workerBlobURL: false,
    gzip: false,
    // The model is a local asset: caching a copy in IndexedDB would only duplicate it.
    cacheMethod: "none",
  });
};
