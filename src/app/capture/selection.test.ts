import { describe, expect, it } from "vitest";
import {
  cssPoint,
  effectiveRatio,
  isCapturable,
  roundHalfUp,
  selectionRect,
  sizeLabel,
  toDeviceRegion,
  type DeviceRegion,
} from "./selection";

const region = (x: number, y: number, w: number, h: number) => ({ x, y, w, h }) as DeviceRegion;

describe("selectionRect", () => {
  it.each([
    ["down-right", [10, 20], [110, 70]],
    ["up-left", [110, 70], [10, 20]],
    ["down-left", [110, 20], [10, 70]],
    ["up-right", [10, 70], [110, 20]],
  ])("gives the same unrounded rectangle for a %s drag", (_dir, [ax, ay], [bx, by]) => {
    expect(selectionRect(cssPoint(ax, ay), cssPoint(bx, by))).toEqual({ left: 10, top: 20, width: 100, height: 50 });
  });

  it("keeps fractional CSS sizes for the label", () => {
    const rect = selectionRect(cssPoint(0.5, 1), cssPoint(101, 51.25));
    expect(sizeLabel(rect)).toBe("100.5 × 50.25");
  });
});

describe("toDeviceRegion", () => {
  it("scales by the device pixel ratio", () => {
    const rect = selectionRect(cssPoint(10, 20), cssPoint(110, 70));
    expect(toDeviceRegion(rect, 1.5)).toEqual({ x: 15, y: 30, w: 150, h: 75 });
    expect(sizeLabel(rect)).toBe("100 × 50");
  });

  it.each([
    [2.5, 3],
    [3.5, 4],
    [2.4999, 2],
    [0.49999999999999994, 0],
    [10.5, 11],
  ])("rounds %d to %d (halves upward)", (value, expected) => {
    expect(roundHalfUp(value)).toBe(expected);
  });

  it("rounds each value after scaling, not before", () => {
    // 1.25 x 2 = 2.5 -> 3 and 1.25 x 9 = 11.25 -> 11; rounding first would give other numbers.
    const rect = selectionRect(cssPoint(2, 2), cssPoint(11, 11));
    expect(toDeviceRegion(rect, 1.25)).toEqual({ x: 3, y: 3, w: 11, h: 11 });
  });

  it.each([
    [undefined, 1],
    [0, 1],
    [Number.NaN, 1],
    [-2, 1],
    [1.5, 1.5],
    [2, 2],
  ])("uses ratio %s as %s", (reported, expected) => {
    expect(effectiveRatio(reported)).toBe(expected);
  });
});

describe("isCapturable", () => {
  it.each([
    [region(0, 0, 0, 0), false],
    [region(0, 0, 10, 10), false],
    [region(0, 0, 10, 500), false],
    [region(0, 0, 500, 10), false],
    [region(0, 0, 11, 11), true],
    [region(5, 5, 1920, 1080), true],
  ])("%o -> %s", (r, expected) => {
    expect(isCapturable(r)).toBe(expected);
  });

  it("judges the device size, so 7 CSS pixels at 1.5 (10.5 -> 11) are enough", () => {
    const rect = selectionRect(cssPoint(0, 0), cssPoint(7, 7));
    expect(isCapturable(toDeviceRegion(rect, 1))).toBe(false);
    expect(isCapturable(toDeviceRegion(rect, 1.5))).toBe(true);
  });
});
