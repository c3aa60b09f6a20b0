// Ships the text-recognition engine with the pages: its worker script, its WebAssembly cores
// and the English model become files of our own under /ocr/ (fixed names, because the worker
// builds the core's and the model's addresses from a folder). Nothing is fetched from elsewhere.
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { gunzipSync } from "node:zlib";
import type { Plugin } from "vite";

const require = createRequire(import.meta.url);

/** Folder under which the recognition files are served. */
export const OCR_ASSET_DIR = "ocr";

// The worker picks the core that the web view's WebAssembly supports (relaxed SIMD, SIMD,
// plain); only the LSTM-only builds are needed since only the LSTM engine is used.
const sources: Record<string, () => Buffer> = {
  "worker.min.js": () => readFileSync(require.resolve("tesseract.js/dist/worker.min.js")),
  "tesseract-core-relaxedsimd-lstm.wasm.js": () =>
    readFileSync(require.resolve("tesseract.js-core/tesseract-core-relaxedsimd-lstm.wasm.js")),
  "tesseract-core-simd-lstm.wasm.js": () =>
    readFileSync(require.resolve("tesseract.js-core/tesseract-core-simd-lstm.wasm.js")),
  "tesseract-core-lstm.wasm.js": () => readFileSync(require.resolve("tesseract.js-core/tesseract-core-lstm.wasm.js")),
  // Stored unzipped: the asset table compresses it anyway, and the worker skips a gunzip.
  "eng.traineddata": () =>
    gunzipSync(readFileSync(require.resolve("@tesseract.js-data/eng/4.0.0_best_int/eng.traineddata.gz"))),
};

export function ocrAssets(): Plugin {
  const cache = new Map<string, Buffer>();
  const load = (name: string): Buffer => {
    let bytes = cache.get(name);
    if (!bytes) {
      bytes = sources[name]();
      cache.set(name, bytes);
    }
    return bytes;
  };
  return {
    name: "lumacrest-ocr-assets",
    configureServer(server) {
      server.middlewares.use((request, response, next) => {
        const prefix = `/${OCR_ASSET_DIR}/`;
        const name = request.url?.split("?")[0].slice(prefix.length);
        if (!request.url?.startsWith(prefix) || !name || !(name in sources)) return next();
        response.setHeader("Content-Type", name.endsWith(".js") ? "text/javascript" : "application/octet-stream");
        response.end(load(name));
      });
    },
    generateBundle() {
      for (const name of Object.keys(sources)) {
        this.emitFile({ type: "asset", fileName: `${OCR_ASSET_DIR}/${name}`, source: load(name) });
      }
    },
  };
}
