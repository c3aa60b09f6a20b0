// Pixel helpers of the browser tests: fixtures made from exact pixel values (so that every engine
// starts from the same picture), decoding, sampling and comparing.

import { loadImage } from "../../../src/app/lib/render/image";

export type RGBA = [number, number, number, number];

export interface Picture {
  data: Uint8ClampedArray;
  width: number;
  height: number;
}

/** A PNG data URL made from pixels given by a function (exact values, no drawing). */
export function makePng(width: number, height: number, color: (x: number, y: number) => RGBA): string {
  const canvas = document.createElement("canvas");
  canvas.width = width;
  canvas.height = height;
  const ctx = canvas.getContext("2d")!;
  const img = ctx.createImageData(width, height);
  for (let y = 0; y < height; y++)
    for (let x = 0; x < width; x++) img.data.set(color(x, y), (y * width + x) * 4);
  ctx.putImageData(img, 0, 0);
  return canvas.toDataURL("image/png");
}

export async function decode(url: string): Promise<Picture> {
  const img = await loadImage(url);
  const canvas = document.createElement("canvas");
  canvas.width = img.naturalWidth;
  canvas.height = img.naturalHeight;
  const ctx = canvas.getContext("2d", { willReadFrequently: true })!;
  ctx.drawImage(img, 0, 0);
  const data = ctx.getImageData(0, 0, canvas.width, canvas.height).data;
  return { data, width: canvas.width, height: canvas.height };
}

export function at(p: Picture, x: number, y: number): RGBA {
  const o = (Math.round(y) * p.width + Math.round(x)) * 4;
  return [p.data[o]!, p.data[o + 1]!, p.data[o + 2]!, p.data[o + 3]!];
}

export function maxChannelDiff(a: readonly number[], b: readonly number[]): number {
  let d = 0;
  for (let i = 0; i < Math.min(a.length, b.length); i++) d = Math.max(d, Math.abs(a[i]! - b[i]!));
  return d;
}

/** The picture composited over an opaque colour. */
export function over(p: Picture, background: [number, number, number]): Picture {
  const data = new Uint8ClampedArray(p.data.length);
  for (let i = 0; i < p.data.length; i += 4) {
    const a = p.data[i + 3]! / 255;
    for (let c = 0; c < 3; c++) data[i + c] = p.data[i + c]! * a + background[c]! * (1 - a);
    data[i + 3] = 255;
  }
  return { data, width: p.width, height: p.height };
}

export interface Difference {
  /** Largest channel difference of premultiplied values. */
  max: number;
  /** Share of pixels whose largest difference exceeds the tolerance. */
  over: number;
  /** Mean channel difference. */
  mean: number;
}

/** Compares two pictures of the same size, premultiplied (colour under alpha 0 does not count). */
export function compare(a: Picture, b: Picture, tolerance: number): Difference {
  if (a.width !== b.width || a.height !== b.height) return { max: 255, over: 1, mean: 255 };
  let max = 0;
  let overCount = 0;
  let sum = 0;
  const n = a.width * a.height;
  for (let i = 0; i < a.data.length; i += 4) {
    const aa = a.data[i + 3]! / 255;
    const ba = b.data[i + 3]! / 255;
    let d = Math.abs(a.data[i + 3]! - b.data[i + 3]!);
    for (let c = 0; c < 3; c++) d = Math.max(d, Math.abs(a.data[i + c]! * aa - b.data[i + c]! * ba));
    sum += d;
    if (d > max) max = d;
    if (d > tolerance) overCount++;
  }
  return { max, over: overCount / n, mean: sum / n };
}

/** A window of a picture. */
export function crop(p: Picture, x: number, y: number, width: number, height: number): Picture {
  const data = new Uint8ClampedArray(width * height * 4);
  for (let row = 0; row < height; row++) {
    const sy = y + row;
    if (sy < 0 || sy >= p.height) continue;
    for (let col = 0; col < width; col++) {
      const sx = x + col;
      if (sx < 0 || sx >= p.width) continue;
      const s = (sy * p.width + sx) * 4;
      data.set(p.data.subarray(s, s + 4), (row * width + col) * 4);
    }
  }
  return { data, width, height };
}

export function base64Bytes(dataUrl: string): Uint8Array {
  const body = atob(dataUrl.slice(dataUrl.indexOf(",") + 1));
  return Uint8Array.from(body, (c) => c.charCodeAt(0));
}

export interface SplitDifference {
  /** Share of smooth pixels (no edge nearby) that differ by more than the tolerance. */
  interiorOver: number;
  /** Largest difference at a smooth pixel. */
  interiorMax: number;
  /** Share of all pixels that lie on an edge of the reference. */
  edges: number;
  /** Largest difference on an edge. */
  edgeMax: number;
}

/**
 * Compares like `compare`, but sets apart the pixels on an edge of the reference (a 3 × 3
 * neighbourhood whose values span more than `edgeRange`): engines anti-alias edges each their own
 * way, while everywhere else the same drawing must give the same values within the tolerance.
 */
export function compareInterior(a: Picture, reference: Picture, tolerance: number, edgeRange = 24): SplitDifference {
  const result = { interiorOver: 1, interiorMax: 255, edges: 0, edgeMax: 255 };
  if (a.width !== reference.width || a.height !== reference.height) return result;
  const w = reference.width;
  const h = reference.height;
  const pre = (p: Picture, i: number, c: number) => (c === 3 ? p.data[i + 3]! : (p.data[i + c]! * p.data[i + 3]!) / 255);
  let interior = 0;
  let interiorOver = 0;
  let interiorMax = 0;
  let edges = 0;
  let edgeMax = 0;
  for (let y = 0; y < h; y++)
    for (let x = 0; x < w; x++) {
      const i = (y * w + x) * 4;
      let range = 0;
      for (let c = 0; c < 4; c++) {
        let lo = 255;
        let hi = 0;
        for (let dy = -1; dy <= 1; dy++)
          for (let dx = -1; dx <= 1; dx++) {
            const xx = Math.min(w - 1, Math.max(0, x + dx));
            const yy = Math.min(h - 1, Math.max(0, y + dy));
            const v = pre(reference, (yy * w + xx) * 4, c);
            if (v < lo) lo = v;
            if (v > hi) hi = v;
          }
        range = Math.max(range, hi - lo);
      }
      let d = 0;
      for (let c = 0; c < 4; c++) d = Math.max(d, Math.abs(pre(a, i, c) - pre(reference, i, c)));
      if (range > edgeRange) {
        edges++;
        edgeMax = Math.max(edgeMax, d);
      } else {
        interior++;
        interiorMax = Math.max(interiorMax, d);
        if (d > tolerance) interiorOver++;
      }
    }
  return { interiorOver: interior ? interiorOver / interior : 0, interiorMax, edges: edges / (w * h), edgeMax };
}
