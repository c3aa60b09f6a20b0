// Ships the text-recognition engine with the pages: its worker script, its WebAssembly cores
// and the English model become files of our own under /ocr/ (fixed names, because the worker
// builds the model's address from a folder and each core loader finds its .wasm next to the
// worker). Nothing is fetched from elsewhere.
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { gunzipSync } from "node:zlib";
import type { Plugin } from "vite";

const require = createRequire(import.meta.url);

/** Folder under which the recognition files are served. */
export const OCR_ASSET_DIR = "ocr";

const fromPackage = (path: string) => () => readFileSync(require.resolve(path));

// Each core as its small loader script plus the separate .wasm binary, rather than the
// variant with the binary inlined as base64: the binary is a third smaller, needs no base64
// decoding, and the web view compiles it while it streams in (served as application/wasm).
// Only the LSTM-only builds are shipped since only the LSTM engine is used; the page picks the
// one the web view's WebAssembly supports (relaxed SIMD, SIMD, plain).
const coreFiles = ["relaxedsimd-lstm", "simd-lstm", "lstm"].flatMap((variant) => [
  `tesseract-core-${variant}.js`,
  `tesseract-core-${variant}.wasm`,
]);

const sources: Record<string, () => Buffer> = {
  "worker.min.js": fromPackage("tesseract.js/dist/worker.min.js"),
  ...Object.fromEntries(coreFiles.map((name) => [name, fromPackage(`tesseract.js-core/${name}`)])),
  // Stored unzipped: the asset table compresses it anyway, and the worker skips a gunzip.
  "eng.traineddata": () =>
    gunzipSync(readFileSync(require.resolve("@tesseract.js-data/eng/4.0.0_best_int/eng.traineddata.gz"))),
};

const contentType = (name: string) =>
  name.endsWith(".js") ? "text/javascript" : name.endsWith(".wasm") ? "application/wasm" : "application/octet-stream";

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
        response.setHeader("Content-Type", contentType(name));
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
