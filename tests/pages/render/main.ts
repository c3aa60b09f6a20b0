// Browser tests of the renderer: real pictures rendered by the engine's canvas, checked pixel by
// pixel. The same page runs in Chromium and in WebKitGTK; the second engine also compares its
// renders of a set of edits with the first engine's (served at /__harness/shared/reference).

import { defaultEditParams, type EditParams } from "../../../src/app/lib/edit/params";
import { canvasEncodes, canvasFilterWorks, resetCapabilities, setCanvasEncodes, setCanvasFilterWorks } from "../../../src/app/lib/render/capabilities";
import { renderEditCanvas } from "../../../src/app/lib/render/canvas";
import { filterColor } from "../../../src/app/lib/render/color-filter";
import { exportEditedImage, renderEditedImage, renderOptionsOf } from "../../../src/app/lib/render/edited-image";
import "../../../src/app/globals.css";
import { downscaleToJpeg } from "../../../src/app/lib/storage/thumbnail";
import { installHarness, type HarnessIO, type Rect } from "./harness-page";
import { at, base64Bytes, compare, compareInterior, crop, decode, makePng, maxChannelDiff, over, type Picture, type RGBA } from "./pixels";
import { mountPreview } from "./preview-scene";
import { runCases, type Case, type Checks } from "./suite";

const params = new URLSearchParams(location.search);
const engine = params.get("engine") ?? "unknown";
const only = params.get("only") ? new RegExp(params.get("only")!) : undefined;

/** Both engines draw the same edit within this per-channel difference, pixel for pixel... */
const crossTolerance = 3;
/** ...but for this share of the pixels away from edges... */
const crossOutliers = 0.0005;
/** ...and this share of all pixels (edges are anti-aliased by each engine its own way). */
const crossEdgeOutliers = 0.001;

// ---- fixtures: exact pixel values, identical in every engine ----

function photo(width: number, height: number, hole = false): string {
  return makePng(width, height, (x, y) => {
    if (hole && x > width * 0.4 && x < width * 0.6 && y > height * 0.4 && y < height * 0.6) return [255, 255, 255, 0];
    return [
      Math.round((255 * x) / (width - 1)),
      Math.round((255 * y) / (height - 1)),
      Math.round(127.5 + 127.5 * Math.sin(x / 17) * Math.cos(y / 23)),
      255,
    ];
  });
}

function solid(width: number, height: number, color: RGBA): string {
  return makePng(width, height, () => color);
}

const patchColors: RGBA[] = [
  [0, 0, 0, 255],
  [255, 255, 255, 255],
  [128, 128, 128, 255],
  [200, 30, 40, 255],
  [20, 180, 60, 255],
  [30, 60, 220, 255],
  [250, 220, 10, 255],
  [90, 20, 120, 255],
  [10, 200, 200, 255],
  [64, 32, 16, 255],
  [230, 120, 180, 255],
  [100, 150, 90, 255],
];
const patchSize = 16;

function patches(): string {
  return makePng(patchSize * 4, patchSize * 3, (x, y) => patchColors[Math.floor(y / patchSize) * 4 + Math.floor(x / patchSize)]!);
}

function edit(change: Partial<EditParams>): EditParams {
  return { ...defaultEditParams(), ...change };
}

async function render(picture: string, change: Partial<EditParams>, scale = 1): Promise<Picture> {
  return decode(await renderEditCanvas(picture, renderOptionsOf(edit(change), scale)));
}

const plain = { shadow: 0, roundedCorner: 0 } satisfies Partial<EditParams>;

// ---- the cases ----

/** Where two pictures differ: red for more than the tolerance, grey for less. */
function diffImage(a: Picture, b: Picture): Picture {
  const data = new Uint8ClampedArray(a.data.length);
  for (let i = 0; i < a.data.length; i += 4) {
    const d = maxChannelDiff([...a.data.subarray(i, i + 4)], [...b.data.subarray(i, i + 4)]);
    data.set(d > crossTolerance ? [255, 0, 0, 255] : [255 - d * 40, 255 - d * 40, 255 - d * 40, 255], i);
  }
  return { data, width: a.width, height: a.height };
}

/** Pictures worth looking at when a case fails; the runner writes them out. */
const artifacts: Record<string, string> = {};

function keep(name: string, p: Picture): void {
  const canvas = document.createElement("canvas");
  canvas.width = p.width;
  canvas.height = p.height;
  const ctx = canvas.getContext("2d")!;
  const img = ctx.createImageData(p.width, p.height);
  img.data.set(p.data);
  ctx.putImageData(img, 0, 0);
  artifacts[name] = canvas.toDataURL("image/png");
}

const cases: [string, Case][] = [];
const test = (name: string, body: Case) => cases.push([name, body]);

test("default settings: the picture's size, rounded corners cut, a shadow below", async (t) => {
  const out = await render(solid(800, 600, [40, 120, 200, 255]), {});
  t.equal([out.width, out.height], [800, 600], "size");
  t.near(at(out, 400, 300), [40, 120, 200, 255], 1, "centre");
  t.near(at(out, 12, 12), [40, 120, 200, 255], 1, "inside the corner arc");
  const topLeft = at(out, 0, 0);
  const bottomLeft = at(out, 0, 599);
  t.that(topLeft[3] < 40 && bottomLeft[3] < 40, `corners are cut: alpha ${topLeft[3]}, ${bottomLeft[3]}`);
  t.that(bottomLeft[3] > topLeft[3], `the shadow falls downwards: alpha ${topLeft[3]} above, ${bottomLeft[3]} below`);
  t.that(maxChannelDiff(bottomLeft.slice(0, 3), [0, 0, 0]) <= 2, `the shadow is black: ${bottomLeft}`);
});

test("shadow: outside the box only, stronger below", async (t) => {
  const picture = photo(300, 200, true);
  const out = await render(picture, { shadow: 100, roundedCorner: 40 });
  const none = await render(picture, { shadow: 0, roundedCorner: 40 });
  t.that(at(none, 1, 198)[3] === 0 && at(none, 298, 198)[3] === 0, "no shadow at strength 0");
  const below = at(out, 2, 197)[3];
  const above = at(out, 2, 2)[3];
  t.that(below > 10, `bottom corner shadow alpha ${below}`);
  t.that(below > above, `stronger below (${below}) than above (${above})`);
  t.equal(at(out, 150, 100)[3], 0, "the transparent middle of the picture gets no shadow");
});

test("gradient: the preset's colours along the box's diagonal", async (t) => {
  const out = await render(solid(100, 100, [0, 0, 0, 255]), { ...plain, bgType: "g5", padding: 40 });
  t.equal([out.width, out.height], [180, 180], "size");
  const stops: [number, number, number][] = [
    [0xf7, 0x79, 0x7d],
    [0xfb, 0xd7, 0x86],
    [0xc6, 0xc9, 0xff],
  ];
  const expected = (x: number, y: number) => {
    const tt = (x + 0.5 + y + 0.5) / 360;
    const seg = tt < 0.5 ? 0 : 1;
    const f = (tt - seg * 0.5) / 0.5;
    return stops[seg]!.map((c, i) => c + (stops[seg + 1]![i]! - c) * f);
  };
  for (const [x, y] of [
    [1, 1],
    [25, 10],
    [170, 20],
    [10, 170],
    [160, 175],
    [178, 178],
  ] as [number, number][]) {
    t.near(at(out, x, y).slice(0, 3), expected(x, y), 3, `gradient at (${x}, ${y})`);
  }
  t.near(at(out, 90, 90), [0, 0, 0, 255], 0, "the picture on top");
});

test("rounded clip: the corners of the picture are cut at the radius", async (t) => {
  const out = await render(solid(200, 100, [220, 20, 20, 255]), { shadow: 0, roundedCorner: 30 });
  for (const [x, y] of [
    [0, 0],
    [3, 3],
    [196, 3],
    [3, 96],
    [199, 99],
  ] as [number, number][]) {
    t.equal(at(out, x, y)[3], 0, `outside the arc at (${x}, ${y})`);
  }
  for (const [x, y] of [
    [30, 30],
    [100, 0],
    [0, 50],
    [170, 70],
    [10, 10],
  ] as [number, number][]) {
    t.near(at(out, x, y), [220, 20, 20, 255], 1, `inside at (${x}, ${y})`);
  }
});

test("border: drawn wholly inside the box", async (t) => {
  const out = await render(solid(100, 80, [0, 0, 255, 255]), { ...plain, borderWidth: 10, borderColor: "#00ff00" });
  t.equal([out.width, out.height], [100, 80], "the border does not grow the box");
  for (const [x, y] of [
    [0, 0],
    [9, 9],
    [99, 79],
    [50, 0],
    [95, 40],
    [50, 75],
  ] as [number, number][]) {
    t.near(at(out, x, y), [0, 255, 0, 255], 1, `border at (${x}, ${y})`);
  }
  for (const [x, y] of [
    [10, 10],
    [50, 40],
    [89, 69],
  ] as [number, number][]) {
    t.near(at(out, x, y), [0, 0, 255, 255], 1, `picture at (${x}, ${y})`);
  }
  const round = await render(solid(100, 80, [0, 0, 255, 255]), { borderWidth: 6, borderColor: "#00ff00", shadow: 0, roundedCorner: 20 });
  t.near(at(round, 50, 2), [0, 255, 0, 255], 1, "rounded border along the top edge");
  t.near(at(round, 50, 8), [0, 0, 255, 255], 1, "inside the rounded border");
  t.equal(at(round, 0, 0)[3], 0, "no border outside the rounded corner");
});

async function checkFilters(t: Checks, label: string): Promise<Picture> {
  const out = await render(patches(), { ...plain, brightness: 130, contrast: 80, saturation: 150 });
  patchColors.forEach((color, i) => {
    const x = (i % 4) * patchSize + patchSize / 2;
    const y = Math.floor(i / 4) * patchSize + patchSize / 2;
    const expected = filterColor([color[0], color[1], color[2]], 130, 80, 150).map((v) => Math.round(v));
    t.near(at(out, x, y).slice(0, 3), expected, 2, `${label}: patch ${i} ${color.slice(0, 3)}`);
  });
  return out;
}

test("filters: brightness, contrast and saturate as the colour matrices give them", async (t) => {
  resetCapabilities();
  const native = canvasFilterWorks();
  t.note(`ctx.filter applies: ${native}`);
  try {
    if (native) {
      const byCanvas = await checkFilters(t, "ctx.filter");
      setCanvasFilterWorks(false);
      const byHand = await checkFilters(t, "by hand");
      const d = compare(byCanvas, byHand, 2);
      t.that(d.max <= 2, `by hand and by ctx.filter differ by up to ${d.max}`);
      // resampled (scaled, fitted into a ratio): the hand-made layer must line up with a direct draw
      const picture = photo(300, 200);
      const change = { bgType: "g3", aspectRatio: "1:1", padding: 20, brightness: 140, contrast: 70, saturation: 60 } as const;
      setCanvasFilterWorks(true);
      const scaledCanvas = await render(picture, change, 2);
      setCanvasFilterWorks(false);
      const scaledHand = await render(picture, change, 2);
      const ds = compare(scaledCanvas, scaledHand, crossTolerance);
      t.that(ds.max <= crossTolerance, `scaled: by hand and by ctx.filter differ by up to ${ds.max.toFixed(1)}`);
    } else {
      await checkFilters(t, "by hand");
    }
  } finally {
    resetCapabilities();
  }
});

test("plane rotation: the box's bounding box, its corners transparent", async (t) => {
  const out = await render(solid(100, 100, [10, 160, 90, 255]), { ...plain, rotateZ: 45 });
  t.equal([out.width, out.height], [141, 141], "size");
  for (const [x, y] of [
    [0, 0],
    [140, 0],
    [0, 140],
    [140, 140],
    [20, 20],
  ] as [number, number][]) {
    t.equal(at(out, x, y)[3], 0, `transparent at (${x}, ${y})`);
  }
  t.near(at(out, 70, 70), [10, 160, 90, 255], 1, "centre");
  t.near(at(out, 70, 4), [10, 160, 90, 255], 1, "top vertex");
  const halves = makePng(200, 100, (x) => (x < 100 ? [255, 0, 0, 255] : [0, 0, 255, 255]));
  const turned = await render(halves, { ...plain, rotateZ: -90 });
  t.equal([turned.width, turned.height], [100, 200], "-90° swaps the sides");
  t.near(at(turned, 50, 10), [0, 0, 255, 255], 1, "the right half turned to the top");
  t.near(at(turned, 50, 190), [255, 0, 0, 255], 1, "the left half turned to the bottom");
});

function halfTransparent(): string {
  // left: transparent; middle: white at half opacity; right: opaque white
  return makePng(90, 30, (x) => (x < 30 ? [255, 255, 255, 0] : x < 60 ? [255, 255, 255, 128] : [255, 255, 255, 255]));
}

async function exported(format: "jpeg" | "webp", quality: number, picture: string): Promise<{ url: string; name: string }> {
  let result: { url: string; name: string } | undefined;
  await exportEditedImage({ image: picture, params: edit(plain) }, { format, scale: 1, quality, title: "shot" }, (url, name) => {
    result = { url, name };
  });
  if (!result) throw new Error("nothing was exported");
  return result;
}

test("JPEG export: black behind transparency, a .jpg name", async (t) => {
  const { url, name } = await exported("jpeg", 90, halfTransparent());
  t.equal(name, "shot.jpg", "file name");
  t.that(url.startsWith("data:image/jpeg;base64,"), `type ${url.slice(0, 30)}`);
  const bytes = base64Bytes(url);
  t.equal([bytes[0], bytes[1]], [0xff, 0xd8], "JPEG signature");
  const out = await decode(url);
  t.near(at(out, 15, 15), [0, 0, 0, 255], 6, "transparent → black");
  t.near(at(out, 45, 15), [128, 128, 128, 255], 6, "half transparent white → grey");
  t.near(at(out, 75, 15), [255, 255, 255, 255], 6, "opaque white stays");
});

async function checkWebp(t: Checks, label: string): Promise<void> {
  const { url, name } = await exported("webp", 80, halfTransparent());
  t.equal(name, "shot.webp", `${label}: file name`);
  t.that(url.startsWith("data:image/webp;base64,"), `${label}: type ${url.slice(0, 30)}`);
  const bytes = base64Bytes(url);
  const tag = (from: number) => String.fromCharCode(...bytes.subarray(from, from + 4));
  t.equal([tag(0), tag(8)], ["RIFF", "WEBP"], `${label}: RIFF/WEBP header`);
  const size = new DataView(bytes.buffer).getUint32(4, true);
  t.equal(size, bytes.length - 8, `${label}: RIFF size`);
  const out = await decode(url);
  t.equal([out.width, out.height], [90, 30], `${label}: size`);
  t.that(at(out, 15, 15)[3] <= 8, `${label}: transparency kept (alpha ${at(out, 15, 15)[3]})`);
  t.near(at(out, 75, 15), [255, 255, 255, 255], 8, `${label}: opaque white`);
}

test("WebP export: really WebP, transparency kept", async (t) => {
  resetCapabilities();
  const native = canvasEncodes("image/webp");
  t.note(`the canvas encodes WebP: ${native}`);
  try {
    await checkWebp(t, native ? "canvas" : "wasm");
    if (native) {
      setCanvasEncodes("image/webp", false);
      await checkWebp(t, "wasm");
    }
  } finally {
    resetCapabilities();
  }
});

test("thumbnail: 3840 × 2160 → 1920 × 1080 JPEG, transparency black", async (t) => {
  const big = makePng(3840, 2160, (x) => (x < 1920 ? [0, 0, 0, 0] : [250, 250, 250, 255]));
  const url = await downscaleToJpeg(big);
  t.that(url.startsWith("data:image/jpeg;base64,"), `type ${url.slice(0, 30)}`);
  const out = await decode(url);
  t.equal([out.width, out.height], [1920, 1080], "size");
  t.near(at(out, 400, 500), [0, 0, 0, 255], 6, "transparent half black");
  t.near(at(out, 1500, 500), [250, 250, 250, 255], 6, "opaque half kept");
});

// ---- the snapshot path against what the engine shows ----
// The editor's own preview (CanvasPreview) is on the page: the renderer draws its content node.

function outward(r: DOMRect): Rect {
  const x = Math.floor(r.left);
  const y = Math.floor(r.top);
  return { x, y, width: Math.ceil(r.right) - x, height: Math.ceil(r.bottom) - y };
}

/** Mean difference over white at the best alignment within ±2 px (sub-pixel placement). */
function bestMatch(rendered: Picture, shot: Picture, x0: number, y0: number): { mean: number; dx: number; dy: number } {
  let best = { mean: Infinity, dx: 0, dy: 0 };
  const white = over(rendered, [255, 255, 255]);
  for (let dy = -2; dy <= 2; dy++)
    for (let dx = -2; dx <= 2; dx++) {
      const window = crop(white, x0 + dx, y0 + dy, shot.width, shot.height);
      const d = compare(window, shot, 255);
      if (d.mean < best.mean) best = { mean: d.mean, dx, dy };
    }
  return best;
}

/** Mean channel difference allowed between a snapshot render and the engine's own screen. */
const snapshotMeanTolerance = 3;

async function snapshotCase(t: Checks, io: HarnessIO, change: Partial<EditParams>): Promise<void> {
  const picture = photo(320, 200);
  const p = edit({ canvasBg: "none", ...change });
  const scene = await mountPreview(picture, p);
  try {
    const rect = scene.content.getBoundingClientRect();
    const shotRect = outward(rect);
    const shot = over(await decode(await io.screenshot(shotRect)), [255, 255, 255]);
    const url = await renderEditedImage({ image: picture, params: p, contentNode: scene.content }, 1);
    t.that(url !== null && url.startsWith("data:image/png;base64,"), "a PNG");
    if (!url) return;
    const out = await decode(url);
    const width = Math.max(scene.content.offsetWidth, rect.width);
    const height = Math.max(scene.content.offsetHeight, rect.height);
    t.equal([out.width, out.height], [Math.round(width), Math.round(height)], "size: the larger of layout and bounding box");
    // the projected node is centred in the picture; the screenshot starts at its bounding box
    const x0 = Math.round((out.width - rect.width) / 2 - (rect.left - shotRect.x));
    const y0 = Math.round((out.height - rect.height) / 2 - (rect.top - shotRect.y));
    const ours = bestMatch(out, shot, x0, y0);
    keep(`snapshot ${p.rotateY} screen`, shot);
    keep(`snapshot ${p.rotateY} render`, out);
    t.that(ours.mean <= snapshotMeanTolerance, `differs from the screen by ${ours.mean.toFixed(2)} on average (offset ${ours.dx}, ${ours.dy})`);
    t.note(`mean difference from the screen: ${ours.mean.toFixed(2)}`);
    if (p.rotateX !== 0 || p.rotateY !== 0) {
      // what the snapshot library alone makes of the rotated node, for comparison
      const { toPng } = await import("html-to-image");
      const flat = await decode(await toPng(scene.content, { cacheBust: true, width, height, pixelRatio: 1 }));
      // its picture starts at the node's untransformed place, the top-left of the layer
      const layerRect = scene.layer.getBoundingClientRect();
      keep(`snapshot ${p.rotateY} library`, flat);
      const naive = bestMatch(flat, shot, Math.round(shotRect.x - layerRect.left), Math.round(shotRect.y - layerRect.top));
      t.note(`the library alone differs by ${naive.mean.toFixed(2)}`);
    }
  } finally {
    scene.remove();
  }
}

function withIo(body: (t: Checks, io: HarnessIO) => Promise<void>): (io: HarnessIO) => Case {
  return (io) => (t) => body(t, io);
}

/** The canvas path against the preview's CSS: shadow, corners, background, padding and filters. */
async function cssCase(t: Checks, io: HarnessIO, change: Partial<EditParams>): Promise<void> {
  // a square box: the canvas runs its gradient along the diagonal, CSS at 135° from the top-left
  // corner, and the two agree on squares only
  const picture = photo(240, 240, true);
  const p = edit({ canvasBg: "none", ...change });
  const scene = await mountPreview(picture, p);
  try {
    const box = scene.content.querySelector("[data-testid=preview-box]")!.getBoundingClientRect();
    t.that(Number.isInteger(box.left) && Number.isInteger(box.top), `the box sits on whole pixels (${box.left}, ${box.top})`);
    const shot = over(await decode(await io.screenshot(outward(box))), [255, 255, 255]);
    const out = over(await render(picture, change), [255, 255, 255]);
    t.equal([out.width, out.height], [shot.width, shot.height], "the box's size");
    const d = compare(out, shot, 4);
    keep(`css ${change.brightness ?? ""} screen`, shot);
    keep(`css ${change.brightness ?? ""} render`, out);
    t.note(`max ${d.max}, mean ${d.mean.toFixed(3)}, ${(d.over * 100).toFixed(3)} % over 4`);
    t.that(d.mean <= 1.5 && d.over <= 0.01, `differs from the preview by ${d.mean.toFixed(2)} on average, ${(d.over * 100).toFixed(2)} % by more than 4`);
  } finally {
    scene.remove();
  }
}

// ---- device frames as the engine lays them out ----

/** Layout snaps lengths to its own unit (1/64 px in both engines). */
const layoutTolerance = 0.03;

function nearPx(t: Checks, actual: number, expected: number, what: string): void {
  t.that(Math.abs(actual - expected) <= layoutTolerance, `${what}: ${actual.toFixed(3)} px, expected ${expected} ±${layoutTolerance}`);
}

function partsOf(scene: { content: HTMLElement }, part: string): HTMLElement[] {
  return [...scene.content.querySelectorAll<HTMLElement>(`[data-part=${part}]`)];
}

test("device frame: iphone-15 in gold as laid out", async (t) => {
  const scene = await mountPreview(photo(390, 844), edit({ mockupDevice: "iphone-15", mockupColor: "gold" }), { top: null });
  try {
    const [frame] = partsOf(scene, "frame");
    const [screen] = partsOf(scene, "screen");
    const [notch] = partsOf(scene, "notch");
    const f = frame!.getBoundingClientRect();
    nearPx(t, f.width, 291.49, "frame width");
    nearPx(t, f.height, 617.44, "frame height");
    const fs = getComputedStyle(frame!);
    nearPx(t, Number.parseFloat(fs.borderTopLeftRadius), 34.46, "frame radius");
    t.equal(fs.backgroundColor, "rgb(232, 213, 183)", "frame colour");
    t.that(fs.boxShadow.includes("inset") && fs.boxShadow.includes("1px"), `inset hairline: ${fs.boxShadow}`);
    const sc = screen!.getBoundingClientRect();
    nearPx(t, sc.left - f.left, 5.74, "screen left");
    nearPx(t, sc.top - f.top, 5.74, "screen top");
    nearPx(t, sc.width, 280, "screen width");
    nearPx(t, sc.height, 605.95, "screen height");
    t.equal(getComputedStyle(screen!).backgroundColor, "rgb(10, 10, 10)", "screen colour");
    const n = notch!.getBoundingClientRect();
    nearPx(t, n.width, 57.44, "notch width");
    nearPx(t, n.height, 12.92, "notch height");
    nearPx(t, n.top - f.top, 8.62, "notch top");
    nearPx(t, n.left - f.left + n.width / 2, f.width / 2, "notch centre");
    const buttons = partsOf(scene, "side-button").map((b) => ({ r: b.getBoundingClientRect(), color: getComputedStyle(b).backgroundColor }));
    t.equal(buttons.length, 3, "three side buttons");
    const expected: [string, number, number][] = [
      ["left", 43.08, 21.54],
      ["left", 68.92, 12.92],
      ["right", 86.15, 25.85],
    ];
    expected.forEach(([side, top, height], i) => {
      const b = buttons[i];
      if (!b) return;
      nearPx(t, b.r.width, 2.15, `button ${i} width`);
      nearPx(t, b.r.top - f.top, top, `button ${i} top`);
      nearPx(t, b.r.height, height, `button ${i} height`);
      if (side === "left") nearPx(t, b.r.right, f.left, `button ${i} touches the left edge`);
      else nearPx(t, b.r.left, f.right, `button ${i} touches the right edge`);
      t.equal(b.color, "rgb(232, 213, 183)", `button ${i} colour`);
    });
    // outside the frame and not clipped by it: the area shows them
    const hit = document.elementFromPoint(buttons[0]!.r.left + 1, buttons[0]!.r.top + buttons[0]!.r.height / 2);
    t.that(hit?.getAttribute("data-part") === "side-button", `the left button is visible outside the frame (${hit?.tagName})`);
  } finally {
    scene.remove();
  }
});

test("device frame: imac has square screen corners and a stand", async (t) => {
  const scene = await mountPreview(photo(320, 180), edit({ mockupDevice: "imac" }), { top: null });
  try {
    const [frame] = partsOf(scene, "frame");
    const [screen] = partsOf(scene, "screen");
    const f = frame!.getBoundingClientRect();
    nearPx(t, f.width, 282.92, "frame width");
    nearPx(t, f.height, 160.42, "frame height");
    t.equal(getComputedStyle(frame!).backgroundColor, "rgb(26, 26, 26)", "black frame");
    t.equal(getComputedStyle(frame!).boxShadow, "none", "no hairline on black");
    t.equal(getComputedStyle(screen!).borderTopLeftRadius, "0px", "square screen corners");
    t.equal(partsOf(scene, "notch").length, 0, "no notch");
    const stand = partsOf(scene, "stand").map((s) => s.getBoundingClientRect());
    const sizes: [number, number][] = [
      [70.73, 0.44],
      [0.58, 5.83],
      [56.58, 1.17],
    ];
    let top = f.bottom;
    sizes.forEach(([w, h], i) => {
      const r = stand[i];
      if (!r) return t.that(false, `stand part ${i} missing`);
      nearPx(t, r.width, w, `stand ${i} width`);
      nearPx(t, r.height, h, `stand ${i} height`);
      nearPx(t, r.top, top, `stand ${i} follows`);
      nearPx(t, r.left + r.width / 2, f.left + f.width / 2, `stand ${i} centred`);
      top = r.bottom;
    });
    t.equal(getComputedStyle(partsOf(scene, "stand")[0]!).backgroundColor, "rgb(159, 159, 169)", "stand grey");
  } finally {
    scene.remove();
  }
});

// The fit as the engine lays the picture out: one that is wider than the area is laid out no wider
// than the area and must not be shrunk again; small or large, the picture sits in the area's middle.
const fitCases: [string, number, number, Partial<EditParams>][] = [
  ["a screen capture wider than the area", 1920, 1080, {}],
  ["a wide capture in a padded gradient box", 1600, 900, { bgType: "g1", padding: 40, borderWidth: 4 }],
  ["a small capture", 240, 160, { bgType: "g3", padding: 24 }],
  ["a capture taller than the area", 300, 1800, {}],
];
for (const [name, width, height, change] of fitCases) {
  test(`fit: ${name} shows whole and centred, shrunk at most once`, async (t) => {
    const scene = await mountPreview(solid(width, height, [30, 90, 160, 255]), edit(change), { top: null });
    try {
      const img = scene.content.querySelector<HTMLElement>('[aria-label="capture"]')!;
      const area = scene.area.getBoundingClientRect();
      const shown = img.getBoundingClientRect();
      const scale = Number(/scale\(([\d.e-]+)\)/.exec(scene.layer.style.transform)?.[1]);
      // the view shrinks only what the layout could not: the picture's laid-out size, never its natural one
      const expected = Math.min(1, area.width / img.offsetWidth, area.height / img.offsetHeight);
      t.that(Math.abs(scale - expected) < 1e-6, `view scale ${scale}, expected ${expected} for ${img.offsetWidth} × ${img.offsetHeight} laid out`);
      t.that(shown.width <= area.width + 0.5 && shown.height <= area.height + 0.5, `whole: ${shown.width} × ${shown.height} in ${area.width} × ${area.height}`);
      if (expected < 1) t.that(Math.min(area.width - shown.width, area.height - shown.height) < 1, `fills the area one way: ${shown.width} × ${shown.height}`);
      if (width <= area.width && height <= area.height) t.equal([shown.width, shown.height], [width, height], "a small picture at its own size");
      const off = [shown.left + shown.width / 2 - (area.left + area.width / 2), shown.top + shown.height / 2 - (area.top + area.height / 2)];
      t.that(Math.abs(off[0]!) <= 0.5 && Math.abs(off[1]!) <= 0.5, `centred: off by ${off.map((v) => v.toFixed(2))} px`);
    } finally {
      scene.remove();
    }
  });
}

test("snapshot: the backdrop and its bar stay out of a render", async (t) => {
  const scene = await mountPreview(photo(320, 200), edit({ canvasBg: "lines", mockupDevice: "ipad-pro", rotateX: 12 }), { top: null });
  try {
    const url = await renderEditedImage({ image: photo(320, 200), params: edit({ mockupDevice: "ipad-pro", rotateX: 12 }), contentNode: scene.content }, 1);
    t.that(url !== null, "a render");
    if (!url) return;
    const out = await decode(url);
    // the frame is centred; the strips left and right of it hold nothing at all
    const frame = scene.content.querySelector<HTMLElement>("[data-part=frame]")!.getBoundingClientRect();
    const margin = Math.floor((out.width - frame.width * 1.2) / 2);
    let painted = 0;
    for (let y = 0; y < out.height; y++)
      for (let x = 0; x < margin; x++) painted += (at(out, x, y)[3] > 0 ? 1 : 0) + (at(out, out.width - 1 - x, y)[3] > 0 ? 1 : 0);
    t.that(margin > 50, `margins of ${margin} px beside the frame`);
    t.equal(painted, 0, "painted pixels beside the frame");
  } finally {
    scene.remove();
  }
});

test("snapshot: the clear button stays out of a render, even while it shows", async (t) => {
  const picture = photo(320, 200);
  const p = edit({ bgType: "g1", padding: 20, rotateX: 12 });
  const scene = await mountPreview(picture, p);
  try {
    const button = scene.content.querySelector<HTMLElement>("[data-preview-only]");
    t.that(button !== null, "the clear button is in the content node");
    if (!button) return;
    const hidden = await renderEditedImage({ image: picture, params: p, contentNode: scene.content }, 1);
    button.style.opacity = "1";
    button.style.transition = "none";
    const shown = await renderEditedImage({ image: picture, params: p, contentNode: scene.content }, 1);
    t.that(hidden !== null && shown !== null, "two renders");
    if (!hidden || !shown) return;
    const d = compare(await decode(hidden), await decode(shown), 0);
    t.equal(d.max, 0, "largest difference between the renders with the button hidden and shown");
  } finally {
    scene.remove();
  }
});

const screenCases: [string, (io: HarnessIO) => Case][] = [
  [
    "canvas render looks like the preview: shadow, corners, gradient, padding",
    withIo((t, io) => cssCase(t, io, { bgType: "g1", padding: 24, roundedCorner: 30, shadow: 100 })),
  ],
  [
    "canvas render looks like the preview: filters",
    withIo((t, io) => cssCase(t, io, { bgType: "custom", padding: 10, roundedCorner: 12, shadow: 40, brightness: 120, contrast: 90, saturation: 140 })),
  ],
  [
    "snapshot: an X/Y rotation looks like the preview",
    withIo((t, io) => snapshotCase(t, io, { bgType: "g2", padding: 24, roundedCorner: 16, shadow: 40, rotateX: 20, rotateY: -25, rotateZ: 5 })),
  ],
  [
    "snapshot: a steep Y turn looks like the preview",
    withIo((t, io) => snapshotCase(t, io, { bgType: "g4", padding: 30, roundedCorner: 8, shadow: 0, rotateY: 50 })),
  ],
  ["snapshot: a device frame without rotation is the node as it is", withIo((t, io) => snapshotCase(t, io, { mockupDevice: "iphone-15", mockupColor: "gold" }))],
  ["snapshot: rotateX 12 looks like the preview", withIo((t, io) => snapshotCase(t, io, { bgType: "g3", padding: 20, rotateX: 12 }))],
  [
    "snapshot: a device frame with rotateX 12 looks like the preview",
    withIo((t, io) => snapshotCase(t, io, { mockupDevice: "macbook-pro", mockupColor: "silver", rotateX: 12 })),
  ],
];

// ---- the same edits in both engines ----

const crossEdits: [string, () => string, Partial<EditParams>, number][] = [
  ["defaults", () => photo(320, 240), {}, 1],
  ["gradient 16:9 box, border, shadow", () => photo(320, 240), { bgType: "g5", padding: 24, aspectRatio: "16:9", shadow: 60, roundedCorner: 20, borderWidth: 6 }, 1],
  ["filters", () => photo(320, 240), { bgType: "g2", brightness: 130, contrast: 85, saturation: 160 }, 1],
  ["rotated at scale 2", () => photo(200, 150), { bgType: "custom", rotateZ: 30, borderWidth: 3, borderColor: "#112233" }, 2],
  [
    "everything at scale 2",
    () => photo(240, 180, true),
    { bgType: "g7", padding: 40, aspectRatio: "4:3", borderWidth: 8, borderColor: "#fafafa", shadow: 100, roundedCorner: 50, brightness: 120, contrast: 110, saturation: 140, rotateZ: -15 },
    2,
  ],
];

async function crossRenders(): Promise<Record<string, string>> {
  const out: Record<string, string> = {};
  for (const [name, picture, change, scale] of crossEdits) {
    out[name] = await renderEditCanvas(picture(), renderOptionsOf(edit(change), scale));
  }
  return out;
}

async function fetchReference(): Promise<Record<string, string> | null> {
  const response = await fetch("/__harness/shared/reference");
  return response.ok ? ((await response.json()) as Record<string, string>) : null;
}

installHarness(async (io) => {
  const probes = { canvasFilter: canvasFilterWorks(), canvasWebp: canvasEncodes("image/webp") };
  const all: [string, Case][] = [...cases, ...screenCases.map(([name, make]) => [name, make(io)] as [string, Case])];
  const renders = await crossRenders();
  const reference = params.get("compare") ? await fetchReference() : null;
  if (reference) {
    for (const [name] of crossEdits) {
      all.push([
        `same pixels as the reference engine: ${name}`,
        async (t) => {
          const mine = await decode(renders[name]!);
          const theirs = await decode(reference[name]!);
          t.equal([mine.width, mine.height], [theirs.width, theirs.height], "size");
          const d = compare(mine, theirs, crossTolerance);
          const split = compareInterior(mine, theirs, crossTolerance);
          keep(`diff ${name}`, diffImage(mine, theirs));
          t.note(`all pixels: max ${d.max.toFixed(0)}, mean ${d.mean.toFixed(3)}, ${(d.over * 100).toFixed(3)} % over ${crossTolerance}`);
          t.note(`away from edges: max ${split.interiorMax.toFixed(1)}; on edges (${(split.edges * 100).toFixed(2)} % of pixels): max ${split.edgeMax.toFixed(0)}`);
          t.that(d.over <= crossEdgeOutliers, `${(d.over * 100).toFixed(3)} % of all pixels differ by more than ${crossTolerance}`);
          t.that(
            split.interiorOver <= crossOutliers,
            `${(split.interiorOver * 100).toFixed(3)} % of the pixels away from edges differ by more than ${crossTolerance} (max ${split.interiorMax.toFixed(1)})`,
          );
        },
      ]);
    }
  } else if (params.get("compare")) {
    all.push(["same pixels as the reference engine", async (t) => t.that(false, "no reference renders were served")]);
  }
  const results = await runCases(all, only);
  return { engine, userAgent: navigator.userAgent, probes, results, renders, artifacts };
});
