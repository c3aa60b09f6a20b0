#!/usr/bin/env node
// Preview benchmark in WebKitGTK (and Chromium for comparison): the time from a wheel event or a
// slider input to the next frame with a 3840 × 2160 picture in the editor's preview, beside the
// same CSS change on a bare page (the floor). Goal: within 1.25 × the floor and under 16 ms
// median. Prints figures only; it never fails on a time.
//
//   node bench/preview/run.mjs [--events N] [--engine webkit|chromium|both]

import { mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { parseArgs } from "node:util";
import tailwindcss from "@tailwindcss/vite";
import react from "@vitejs/plugin-react";
import { build, preview } from "vite";
import { repoRoot, runInChromium, runInWebKit, startXvfb } from "../../tests/pages/render/harness.mjs";

const { values } = parseArgs({
  options: {
    events: { type: "string", default: "200" },
    engine: { type: "string", default: "webkit" },
  },
});

function quantile(times, q) {
  const sorted = [...times].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
}

function print(report) {
  if (report.error) {
    console.log(`${report.engine ?? "?"}: the page failed: ${report.error}`);
    return;
  }
  console.log(`\n${report.engine}: ${report.userAgent}`);
  console.log(`  picture ${report.picture}, ${report.events} events each after 20 warm-up events; time to the next frame`);
  for (const kind of ["wheel", "slider"]) {
    const p = report.preview[kind].frame;
    const f = report.floor[kind].frame;
    const [pm, p95, fm, f95] = [quantile(p, 0.5), quantile(p, 0.95), quantile(f, 0.5), quantile(f, 0.95)];
    const label = kind === "wheel" ? "wheel zoom  " : "slider input";
    console.log(
      `  ${label}  preview median ${pm.toFixed(2)} ms, p95 ${p95.toFixed(2)} ms | floor median ${fm.toFixed(2)} ms, p95 ${f95.toFixed(2)} ms | ` +
        `${(pm / fm).toFixed(2)} × the floor (goal: within 1.25 × and under 16 ms median)`,
    );
    const ps = report.preview[kind].script;
    const fs = report.floor[kind].script;
    console.log(`                of which the event's script: preview median ${quantile(ps, 0.5).toFixed(2)} ms, floor ${quantile(fs, 0.5).toFixed(2)} ms`);
  }
}

// A production build of the page, as the app ships it (React's development build is several times
// slower and would measure its checks).
const outDir = await mkdtemp(join(tmpdir(), "lumacrest-bench-preview-"));
await build({
  configFile: false,
  root: repoRoot,
  base: "/",
  logLevel: "warn",
  mode: "production",
  plugins: [react(), tailwindcss()],
  build: { outDir, emptyOutDir: true, rollupOptions: { input: resolve(repoRoot, "bench/preview/index.html") } },
});
const server = await preview({
  configFile: false,
  root: repoRoot,
  logLevel: "warn",
  build: { outDir },
  preview: { host: "127.0.0.1", port: 0 },
});
const address = server.httpServer.address();
try {
  const url = (engine) => `http://127.0.0.1:${address.port}/bench/preview/index.html?engine=${engine}&events=${Number(values.events)}`;
  if (values.engine !== "webkit") print(await runInChromium(url("chromium")));
  if (values.engine !== "chromium") {
    const xvfb = await startXvfb();
    try {
      print(await runInWebKit(url("webkit"), xvfb.display));
    } finally {
      await xvfb.stop();
    }
  }
} finally {
  await server.close();
  await rm(outDir, { recursive: true, force: true });
}
