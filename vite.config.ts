import { resolve } from "node:path";
import tailwindcss from "@tailwindcss/vite";
import react from "@vitejs/plugin-react";
import { defineConfig } from "vitest/config";
import { ocrAssets } from "./tools/vite-ocr-assets";

const root = resolve(import.meta.dirname, "src/app");

export default defineConfig({
  root,
  base: "/",
  publicDir: resolve(import.meta.dirname, "public"),
  plugins: [react(), tailwindcss(), ocrAssets()],
  build: {
    outDir: resolve(import.meta.dirname, "out"),
    emptyOutDir: true,
    // Inline scripts would need their own policy hashes; keep every script a file.
    modulePreload: { polyfill: false },
    assetsInlineLimit: 0,
    rollupOptions: {
      input: {
        main: resolve(root, "index.html"),
        capture: resolve(root, "capture/index.html"),
        floating: resolve(root, "floating/index.html"),
        notFound: resolve(root, "404.html"),
      },
    },
  },
  test: {
    root: import.meta.dirname,
    include: ["src/app/**/*.test.{ts,tsx}", "tests/pages/unit/**/*.test.{ts,tsx}"],
    environment: "jsdom",
    setupFiles: [resolve(import.meta.dirname, "tests/pages/setup.ts")],
  },
});
