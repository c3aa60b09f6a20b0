import { describe, expect, it } from "vitest";
import {
  invert3,
  multiply3,
  planWarp,
  planeHomography,
  previewTransform,
  project,
  projectedBounds,
  warpPixels,
  type Mat3,
} from "./projective";

function expectPoint(p: [number, number] | null, x: number, y: number): void {
  expect(p).not.toBeNull();
  expect(p![0]).toBeCloseTo(x, 9);
  expect(p![1]).toBeCloseTo(y, 9);
}

describe("previewTransform", () => {
  it("is the identity without rotation", () => {
    const h = planeHomography(previewTransform({ rotateX: 0, rotateY: 0, rotateZ: 0 }, 50, 40));
    expectPoint(project(h, 13, 27), 13, 27);
  });

  it("turns the plane clockwise about the origin for a positive Z rotation", () => {
    const h = planeHomography(previewTransform({ rotateX: 0, rotateY: 0, rotateZ: 90 }, 50, 50));
    expectPoint(project(h, 150, 50), 50, 150); // right of the origin → below it
  });

  it("puts a Y turn in perspective 900 px away", () => {
    const h = planeHomography(previewTransform({ rotateX: 0, rotateY: 60, rotateZ: 0 }, 200, 100));
    // 100 px right of the origin: x = 100·cos 60°, z = −100·sin 60° (away), w = 1 − z/900
    const w = 1 + (100 * Math.sin(Math.PI / 3)) / 900;
    expectPoint(project(h, 300, 100), 200 + 50 / w, 100);
    // the near side grows: 100 px left comes towards the viewer
    const near = 1 - (100 * Math.sin(Math.PI / 3)) / 900;
    expectPoint(project(h, 100, 100), 200 - 50 / near, 100);
  });

  it("tilts the top edge away and the bottom edge closer for a positive X rotation", () => {
    const h = planeHomography(previewTransform({ rotateX: 45, rotateY: 0, rotateZ: 0 }, 100, 100));
    const width = (y: number) => project(h, 200, y)![0] - project(h, 0, y)![0];
    expect(width(0)).toBeLessThan(200);
    expect(width(200)).toBeGreaterThan(200);
    expect(project(h, 100, 0)![1]).toBeGreaterThan(0); // the top edge also comes down
  });

  it("sees the plane edge-on at 90° and gives no warp", () => {
    const m = previewTransform({ rotateX: 0, rotateY: 90, rotateZ: 0 }, 100, 100);
    expect(planWarp(m, 200, 200, 1, 1, 200, 200, 1)).toBeNull();
  });

  it("gives no bounds when a corner lies behind the viewer", () => {
    // 2000 px wide, turned 80°: the near edge would be 985 px in front, beyond the 900 px viewer
    const m = previewTransform({ rotateX: 0, rotateY: 80, rotateZ: 0 }, 1000, 50);
    expect(projectedBounds(planeHomography(m), 2000, 100)).toBeNull();
  });
});

describe("invert3", () => {
  it("inverts", () => {
    const m: Mat3 = [2, 1, 3, 0.5, 4, -1, 0.001, 0.002, 1];
    const id = multiply3(m, invert3(m)!);
    id.forEach((v, i) => expect(v).toBeCloseTo(i % 4 === 0 ? 1 : 0, 10));
  });

  it("refuses a singular matrix", () => {
    expect(invert3([1, 2, 3, 2, 4, 6, 0, 0, 1])).toBeNull();
  });
});

describe("planWarp and warpPixels", () => {
  function checker(width: number, height: number): Uint8ClampedArray {
    const data = new Uint8ClampedArray(width * height * 4);
    for (let y = 0; y < height; y++)
      for (let x = 0; x < width; x++) {
        const o = (y * width + x) * 4;
        data.set([x * 10, y * 10, (x + y) % 2 ? 255 : 0, 255], o);
      }
    return data;
  }

  it("copies the pixels unchanged without rotation", () => {
    const src = { data: checker(8, 6), width: 8, height: 6 };
    const plan = planWarp(previewTransform({ rotateX: 0, rotateY: 0, rotateZ: 0 }, 4, 3), 8, 6, 1, 1, 8, 6, 1)!;
    const out = { data: new Uint8ClampedArray(8 * 6 * 4), width: 8, height: 6 };
    warpPixels(src, out, plan.inverse);
    expect([...out.data]).toEqual([...src.data]);
  });

  it("centres the projected element in a larger output", () => {
    const src = { data: checker(4, 4), width: 4, height: 4 };
    const plan = planWarp(previewTransform({ rotateX: 0, rotateY: 0, rotateZ: 0 }, 2, 2), 4, 4, 1, 1, 8, 6, 1)!;
    const out = { data: new Uint8ClampedArray(8 * 6 * 4), width: 8, height: 6 };
    warpPixels(src, out, plan.inverse);
    const at = (x: number, y: number) => [...out.data.slice((y * 8 + x) * 4, (y * 8 + x) * 4 + 4)];
    expect(at(2, 1)).toEqual([0, 0, 0, 255]); // source (0, 0) lands at (2, 1)
    expect(at(5, 4)).toEqual([30, 30, 0, 255]);
    expect(at(1, 1)[3]).toBe(0);
    expect(at(6, 1)[3]).toBe(0);
  });

  it("samples a source twice as dense as the output", () => {
    // a flat picture at pixel ratio 2, output at scale 1: each output pixel sits between 2 × 2 source pixels
    const data = new Uint8ClampedArray(4 * 4 * 4);
    for (let i = 0; i < 16; i++) data.set([i % 2 ? 200 : 0, 0, 0, 255], i * 4);
    const plan = planWarp(previewTransform({ rotateX: 0, rotateY: 0, rotateZ: 0 }, 1, 1), 2, 2, 2, 2, 2, 2, 1)!;
    const out = { data: new Uint8ClampedArray(2 * 2 * 4), width: 2, height: 2 };
    warpPixels({ data, width: 4, height: 4 }, out, plan.inverse);
    expect([...out.data.slice(0, 4)]).toEqual([100, 0, 0, 255]);
  });

  it("averages premultiplied, so a transparent neighbour does not darken an edge", () => {
    const data = new Uint8ClampedArray([255, 255, 255, 255, 0, 0, 0, 0]);
    // shift by half a pixel: an output pixel halfway between white and transparent
    const inverse: Mat3 = [1, 0, 0, 0, 1, 0, 0, 0, 1];
    const out = { data: new Uint8ClampedArray(4), width: 1, height: 1 };
    warpPixels({ data, width: 2, height: 1 }, out, [inverse[0]!, 0, 0.5, 0, 1, 0, 0, 0, 1]);
    expect([...out.data]).toEqual([255, 255, 255, 128]);
  });
});
