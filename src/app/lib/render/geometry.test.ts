import { describe, expect, it } from "vitest";
import { boxLayout, normalizeDegrees, planeRotation } from "./geometry";

describe("boxLayout", () => {
  it("without a background the box is the picture, whatever the padding", () => {
    const box = boxLayout(800, 600, { bgType: "none", padding: 16, aspectRatio: "original" });
    expect(box).toMatchObject({ pad: 0, width: 800, height: 600, canvasWidth: 800, canvasHeight: 600 });
    expect(box.picture).toEqual({ x: 0, y: 0, width: 800, height: 600 });
  });

  it("a background adds the padding on every side", () => {
    const box = boxLayout(800, 600, { bgType: "g1", padding: 16, aspectRatio: "original" });
    expect(box).toMatchObject({ width: 832, height: 632 });
    expect(box.picture).toEqual({ x: 16, y: 16, width: 800, height: 600 });
  });

  it("a ratio shrinks the box and centres the fitted picture: 832 × 632 → 632 × 632", () => {
    const box = boxLayout(800, 600, { bgType: "g1", padding: 16, aspectRatio: "1:1" });
    expect(box).toMatchObject({ width: 632, height: 632, canvasWidth: 632, canvasHeight: 632 });
    expect(box.picture).toEqual({ x: 16, y: 91, width: 600, height: 450 });
  });

  it("scale 2 doubles the canvas, not the box", () => {
    const box = boxLayout(800, 600, { bgType: "g1", padding: 16, aspectRatio: "1:1", scale: 2 });
    expect(box).toMatchObject({ width: 632, height: 632, canvasWidth: 1264, canvasHeight: 1264 });
    expect(box.picture).toEqual({ x: 16, y: 91, width: 600, height: 450 });
  });

  it("a ratio never enlarges the picture", () => {
    const box = boxLayout(100, 50, { bgType: "g2", padding: 80, aspectRatio: "16:9" });
    // 260 × 210 → 260 × 146.25; inner 100 × -13.75: k = min(1, -0.275, 1) < 0
    expect(box.width).toBe(260);
    expect(box.height).toBeCloseTo(146.25, 10);
    // |k| = 0.275: 27.5 × 13.75, centred on the box
    expect(box.picture.width).toBeCloseTo(27.5, 10);
    expect(box.picture.height).toBeCloseTo(13.75, 10);
    expect(box.picture.x + box.picture.width / 2).toBeCloseTo(130, 10);
    expect(box.picture.y + box.picture.height / 2).toBeCloseTo(146.25 / 2, 10);
  });

  it("a tall ratio narrows a wide picture's box and fits the picture to the width", () => {
    const box = boxLayout(400, 300, { bgType: "none", padding: 16, aspectRatio: "9:16" });
    expect(box.width).toBeCloseTo(300 * (9 / 16), 10);
    expect(box.height).toBe(300);
    const k = box.width / 400;
    expect(box.picture.x).toBeCloseTo(0, 10);
    expect(box.picture.width).toBeCloseTo(box.width, 10);
    expect(box.picture.height).toBeCloseTo(300 * k, 10);
    expect(box.picture.y).toBeCloseTo((300 - 300 * k) / 2, 10);
  });

  it("an unknown ratio id follows the picture", () => {
    const box = boxLayout(300, 200, { bgType: "none", padding: 0, aspectRatio: "2:1" });
    expect(box).toMatchObject({ ratio: null, width: 300, height: 200 });
  });
});

describe("planeRotation", () => {
  it.each<[number, number]>([
    [-90, 270],
    [450, 90],
    [-450, 270],
    [-180, 180],
    [359, 359],
  ])("normalises %s° to %s°", (input, expected) => {
    expect(normalizeDegrees(input)).toBe(expected);
  });

  it("is nothing for a whole turn", () => {
    expect(planeRotation(0, 100, 100)).toBeNull();
    expect(planeRotation(360, 100, 100)).toBeNull();
    expect(planeRotation(-360, 100, 100)).toBeNull();
  });

  it.each<[string, number, number, number, number, number, number]>([
    ["45° on 100 × 100", 45, 100, 100, 1, 141, 141],
    ["180° keeps the size", 180, 800, 600, 1, 800, 600],
    ["-90° swaps the sides", -90, 800, 600, 1, 600, 800],
    ["scale 2", 45, 100, 100, 2, 283, 283],
  ])("%s", (_name, z, w, h, scale, cw, ch) => {
    const r = planeRotation(z, w, h, scale)!;
    expect([r.canvasWidth, r.canvasHeight]).toEqual([cw, ch]);
  });

  it("turns clockwise by the normalised angle", () => {
    expect(planeRotation(-90, 10, 10)!.radians).toBeCloseTo((3 * Math.PI) / 2, 12);
  });
});
