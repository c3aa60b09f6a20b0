#!/usr/bin/env node
// Render benchmark in Chromium and WebKitGTK: prints the median time of rendering a 3840 × 2160
// capture with every effect at scale 2 beside the floor (decode, drawImage and PNG encoding of the
// same picture at the same output size). The goal is a render within 1.5 × the floor. Prints
// figures only; it never fails on a time.
//
//   node bench/render/run.mjs [--runs N] [--engine chromium|webkit|both]

import { parseArgs } from "node:util";
import { runInChromium, runInWebKit, startPageServer, startXvfb } from "../../tests/pages/render/harness.mjs";

const { values } = parseArgs({
  options: {
    runs: { type: "string", default: "5" },
    engine: { type: "string", default: "both" },
  },
});

function print(report) {
  if (report.error) {
    console.log(`${report.engine ?? "?"}: the page failed: ${report.error}`);
    return;
  }
  const ratio = report.renderMedian / report.floorMedian;
  console.log(`\n${report.engine}: ${report.userAgent}`);
  console.log(`  ctx.filter applies: ${report.probes.canvasFilter}; canvas encodes WebP: ${report.probes.canvasWebp}`);
  console.log(`  picture ${report.picture}, output ${report.output}, ${report.runs} runs after one warm-up`);
  console.log(`  render, all effects, scale 2: median ${report.renderMedian.toFixed(0)} ms  [${report.renderMs.map((v) => v.toFixed(0)).join(", ")}]`);
  console.log(`  floor, drawImage + toDataURL:  median ${report.floorMedian.toFixed(0)} ms  [${report.floorMs.map((v) => v.toFixed(0)).join(", ")}]`);
  console.log(`  floor on a canvas in memory:   median ${report.floorCpuMedian.toFixed(0)} ms  [${report.floorCpuMs.map((v) => v.toFixed(0)).join(", ")}]`);
  console.log(`  render / floor: ${ratio.toFixed(2)} × (goal: within 1.5 ×); / floor in memory: ${(report.renderMedian / report.floorCpuMedian).toFixed(2)} ×`);
}

const server = await startPageServer();
try {
  const url = (engine) => server.url(`bench/render/index.html?engine=${engine}&runs=${Number(values.runs)}`);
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
}
