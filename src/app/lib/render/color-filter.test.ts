import { describe, expect, it } from "vitest";
import { brightnessContrast, filterColor, filterPixels } from "./color-filter";

describe("filter matrices", () => {
  it.each<[string, number, number, number, number]>([
    ["brightness doubles", 100 / 255, 200, 100, 200 / 255],
    ["brightness clamps at white", 200 / 255, 200, 100, 1],
    ["contrast pulls towards grey", 0, 100, 50, 0.25],
    ["contrast pushes away from grey", 0.75, 100, 200, 1],
    // brightness is clamped before contrast: (1 − 0.5)·0.5 + 0.5, not (1.57 − 0.5)·0.5 + 0.5
    ["stages clamp one by one", 200 / 255, 200, 50, 0.75],
  ])("%s", (_name, v, b, c, expected) => {
    expect(brightnessContrast(v, b, c)).toBeCloseTo(expected, 10);
  });

  it("saturate 50% moves a colour half way towards its luminance", () => {
    const [r, g, b] = filterColor([255, 0, 0], 100, 100, 50);
    expect(r).toBeCloseTo((0.213 + 0.787 * 0.5) * 255, 8);
    expect(g).toBeCloseTo((0.213 - 0.213 * 0.5) * 255, 8);
    expect(b).toBeCloseTo((0.213 - 0.213 * 0.5) * 255, 8);
  });

  it("saturate 200% clamps what leaves the range", () => {
    const [r, g, b] = filterColor([255, 0, 0], 100, 100, 200);
    expect([r, g, b]).toEqual([255, 0, 0]);
    const [r2, g2] = filterColor([200, 100, 50], 100, 100, 200);
    expect(r2).toBeCloseTo(Math.min(255, (1.787 * 200 - 0.715 * 100 - 0.072 * 50)), 8);
    expect(g2).toBeCloseTo(0.0 + (-0.213 * 200 + 1.285 * 100 - 0.072 * 50), 8);
  });
});

describe("filterPixels", () => {
  function pixelsOf(colors: [number, number, number, number][]): Uint8ClampedArray {
    return new Uint8ClampedArray(colors.flat());
  }

  it.each<[number, number, number]>([
    [150, 100, 100],
    [60, 180, 100],
    [120, 80, 170],
    [200, 200, 50],
    [50, 50, 200],
  ])("matches the matrices to the rounding for B %s C %s S %s", (b, c, s) => {
    const colors: [number, number, number, number][] = [];
    for (let v = 0; v < 256; v += 5) colors.push([v, 255 - v, (v * 7) % 256, 255]);
    const data = pixelsOf(colors);
    filterPixels(data, b, c, s);
    colors.forEach((color, i) => {
      const expected = filterColor([color[0], color[1], color[2]], b, c, s);
      for (let ch = 0; ch < 3; ch++) expect(Math.abs(data[i * 4 + ch]! - expected[ch]!)).toBeLessThanOrEqual(0.5);
      expect(data[i * 4 + 3]).toBe(255);
    });
  });

  it("keeps alpha and leaves fully transparent pixels alone", () => {
    const data = pixelsOf([
      [10, 20, 30, 0],
      [100, 100, 100, 128],
    ]);
    filterPixels(data, 200, 100, 150);
    expect([...data.slice(0, 4)]).toEqual([10, 20, 30, 0]);
    expect([...data.slice(4)]).toEqual([200, 200, 200, 128]);
  });
});
