// Render benchmark page: a 3840 × 2160 capture with every canvas effect at scale 2, against the
// floor of decoding the same picture, drawing it into a canvas of the same output size and
// encoding that as PNG (on a default canvas, and on one kept in memory as the renderer's is).
// Reports medians; the runner prints them.

import { defaultEditParams, type EditParams } from "../../src/app/lib/edit/params";
import { canvasEncodes, canvasFilterWorks } from "../../src/app/lib/render/capabilities";
import { drawEdit, renderEditCanvas } from "../../src/app/lib/render/canvas";
import { renderOptionsOf } from "../../src/app/lib/render/edited-image";
import { loadImage } from "../../src/app/lib/render/image";
import { installHarness } from "../../tests/pages/render/harness-page";

const query = new URLSearchParams(location.search);
const runs = Number(query.get("runs") ?? 5);

const allEffects: EditParams = {
  ...defaultEditParams(),
  bgType: "g5",
  padding: 40,
  aspectRatio: "16:9",
  borderWidth: 8,
  borderColor: "#ffffff",
  shadow: 60,
  roundedCorner: 24,
  brightness: 110,
  contrast: 105,
  saturation: 120,
  rotateZ: 8,
};

/** A screen-like picture: flat panels, gradients, fine detail. */
function capture(width: number, height: number): string {
  const canvas = document.createElement("canvas");
  canvas.width = width;
  canvas.height = height;
  const ctx = canvas.getContext("2d")!;
  const g = ctx.createLinearGradient(0, 0, width, height);
  g.addColorStop(0, "#1e293b");
  g.addColorStop(1, "#0f766e");
  ctx.fillStyle = g;
  ctx.fillRect(0, 0, width, height);
  for (let i = 0; i < 400; i++) {
    ctx.fillStyle = `hsl(${(i * 37) % 360} 70% ${30 + (i % 5) * 10}%)`;
    ctx.fillRect((i * 211) % width, (i * 127) % height, 40 + ((i * 13) % 400), 20 + ((i * 7) % 200));
  }
  ctx.fillStyle = "#f8fafc";
  ctx.font = "20px sans-serif";
  for (let y = 30; y < height; y += 28) ctx.fillText("The quick brown fox jumps over the lazy dog 0123456789 ".repeat(8), 10, y);
  const url = canvas.toDataURL("image/png");
  canvas.width = 0;
  return url;
}

function median(values: number[]): number {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid]! : (sorted[mid - 1]! + sorted[mid]!) / 2;
}

async function time(body: () => Promise<unknown>): Promise<number[]> {
  await body(); // warm-up
  const out: number[] = [];
  for (let i = 0; i < runs; i++) {
    const start = performance.now();
    await body();
    out.push(performance.now() - start);
  }
  return out;
}

async function floor(picture: string, width: number, height: number, options?: CanvasRenderingContext2DSettings): Promise<void> {
  const img = await loadImage(picture);
  const canvas = document.createElement("canvas");
  canvas.width = width;
  canvas.height = height;
  canvas.getContext("2d", options)!.drawImage(img, 0, 0, width, height);
  canvas.toDataURL("image/png");
  canvas.width = 0;
}

installHarness(async () => {
  const picture = capture(3840, 2160);
  const options = renderOptionsOf(allEffects, 2);
  const img = await loadImage(picture);
  const probe = drawEdit(img, img.naturalWidth, img.naturalHeight, options);
  const out = { width: probe.width, height: probe.height };
  probe.width = 0;
  const render = await time(() => renderEditCanvas(picture, options));
  const bare = await time(() => floor(picture, out.width, out.height));
  // the renderer draws on a canvas kept in memory (willReadFrequently); the same floor on one
  const bareCpu = await time(() => floor(picture, out.width, out.height, { willReadFrequently: true }));
  return {
    engine: query.get("engine") ?? "unknown",
    userAgent: navigator.userAgent,
    probes: { canvasFilter: canvasFilterWorks(), canvasWebp: canvasEncodes("image/webp") },
    picture: "3840 × 2160",
    output: `${out.width} × ${out.height}`,
    runs,
    renderMs: render,
    floorMs: bare,
    floorCpuMs: bareCpu,
    renderMedian: median(render),
    floorMedian: median(bare),
    floorCpuMedian: median(bareCpu),
  };
});
