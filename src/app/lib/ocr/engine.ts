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

/** Prefix of the user-timing marks left at the start and end of each phase of the engine. */
export const PHASE_MARK_PREFIX = "ocr:";

// Start and end of each phase the worker reports ("loading tesseract core", "initializing
// tesseract", ...) become performance marks, so the web inspector and the benchmark see
// where the time goes; the progress in between is not marked.
function markPhase(message: { status: string; progress: number }): void {
  if (message.progress === 0 || message.progress === 1) {
    performance.mark(`${PHASE_MARK_PREFIX}${message.status}:${message.progress}`);
  }
}

/** The LSTM-only core build that this web view's WebAssembly can run, fastest first. */
export async function coreVariant(features: { relaxedSimd(): Promise<boolean>; simd(): Promise<boolean> }) {
  if (await features.relaxedSimd()) return "relaxedsimd-lstm";
  if (await features.simd()) return "simd-lstm";
  return "lstm";
}

export const createTesseractWorker: CreateRecognitionWorker = async () => {
  performance.mark(`${PHASE_MARK_PREFIX}start`);
  const [{ createWorker, OEM }, features] = await Promise.all([import("tesseract.js"), import("wasm-feature-detect")]);
  // The core is named in full (the worker would otherwise pick the build with the binary
  // inlined as base64); its loader then streams in the .wasm file next to it.
  const core = `${ASSET_DIR}/tesseract-core-${await coreVariant(features)}.js`;
  return createWorker("eng", OEM.LSTM_ONLY, {
    workerPath: `${ASSET_DIR}/worker.min.js`,
    corePath: core,
    langPath: ASSET_DIR,
    // The policy allows workers from our own origin only, not from blob: addresses.
    workerBlobURL: false,
    gzip: false,
    // The model is a local asset: caching a copy in IndexedDB would only duplicate it.
    cacheMethod: "none",
    logger: markPhase,
  });
};
