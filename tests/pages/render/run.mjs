#!/usr/bin/env node
// Browser tests of the renderer: the test page in Chromium, then in WebKitGTK under a private Xvfb,
// which also compares its renders with Chromium's. Exit code 0 when every case passed in both.
//
//   node tests/pages/render/run.mjs [--engine chromium|webkit|both] [--only REGEX] [--verbose]
// Failing renders are written to test-artifacts/render/.

import { mkdir, writeFile } from "node:fs/promises";
import { resolve } from "node:path";
import { parseArgs } from "node:util";
import { repoRoot, runInChromium, runInWebKit, startPageServer, startXvfb } from "./harness.mjs";

const { values } = parseArgs({
  options: {
    engine: { type: "string", default: "both" },
    only: { type: "string" },
    verbose: { type: "boolean", default: false },
  },
});
const log = values.verbose ? (line) => console.log(line) : () => {};

function pageUrl(server, engine, compare) {
  const query = new URLSearchParams({ engine });
  if (compare) query.set("compare", "1");
  if (values.only) query.set("only", values.only);
  return server.url(`tests/pages/render/index.html?${query}`);
}

function print(report) {
  console.log(`\n${report.engine}: ${report.userAgent ?? ""}`);
  if (report.error) {
    console.log(`  the page failed: ${report.error}`);
    return 1;
  }
  console.log(`  probes: ctx.filter applies ${report.probes.canvasFilter}, canvas encodes WebP ${report.probes.canvasWebp}`);
  let failed = 0;
  for (const r of report.results) {
    console.log(`  ${r.ok ? "ok  " : "FAIL"} ${r.name} (${Math.round(r.ms)} ms)`);
    for (const note of r.notes) console.log(`         ${note}`);
    for (const failure of r.failures) console.log(`         - ${failure}`);
    if (!r.ok) failed++;
  }
  return failed;
}

async function saveArtifacts(report) {
  const dir = resolve(repoRoot, "test-artifacts/render", report.engine);
  await mkdir(dir, { recursive: true });
  for (const [name, url] of Object.entries({ ...report.renders, ...report.artifacts })) {
    const file = `${name.replace(/[^a-z0-9]+/gi, "_")}.png`;
    await writeFile(resolve(dir, file), Buffer.from(url.slice(url.indexOf(",") + 1), "base64"));
  }
  console.log(`  renders written to ${dir}`);
}

/** The preview's screenshots, as WebKitGTK shows them, for a person to look at. */
async function saveScreenshots(report) {
  if (report.error) {
    console.log(`\n  the screenshot page failed: ${report.error}`);
    return 1;
  }
  const dir = resolve(repoRoot, "test-artifacts/screenshots");
  await mkdir(dir, { recursive: true });
  for (const [name, url] of Object.entries(report.shots)) {
    await writeFile(resolve(dir, `${name}.png`), Buffer.from(url.slice(url.indexOf(",") + 1), "base64"));
  }
  console.log(`\n  ${Object.keys(report.shots).length} screenshots of the preview written to ${dir}`);
  return 0;
}

const server = await startPageServer();
let failures = 0;
try {
  let reference = null;
  if (values.engine !== "webkit") {
    const report = await runInChromium(pageUrl(server, "chromium", false), { log });
    failures += print(report);
    if (failures) await saveArtifacts(report);
    reference = report.renders ?? null;
  }
  if (values.engine !== "chromium") {
    if (reference) server.share("reference", reference);
    const xvfb = await startXvfb();
    try {
      const report = await runInWebKit(pageUrl(server, "webkit", reference !== null), xvfb.display, { log });
      const failed = print(report);
      if (failed) await saveArtifacts(report);
      failures += failed;
      if (!values.only) failures += await saveScreenshots(await runInWebKit(server.url("tests/pages/render/shots.html?engine=webkit"), xvfb.display, { log }));
    } finally {
      await xvfb.stop();
    }
  }
} finally {
  await server.close();
}
console.log(failures ? `\n${failures} failing case(s)` : "\nall cases passed");
process.exit(failures ? 1 : 0);
