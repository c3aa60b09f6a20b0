import { describe, expect, it } from "vitest";
import { displayLimit, displaySize, sharperLimit } from "./size";

describe("display copy size", () => {
  it.each([
    // area w, h, device pixel ratio → longest side of the copy
    [1000, 800, 1, 2000],
    [1000, 800, 2, 4000],
    [640, 900, 1.5, 2700],
    [0, 0, 0, 2],
  ])("an area of %i × %i at ratio %f allows %i pixels", (w, h, dpr, limit) => {
    expect(displayLimit(w, h, dpr)).toBe(limit);
  });

  it.each([
    [3840, 2160, 2000, 2000, 1125],
    [2160, 3840, 2000, 1125, 2000],
    [1200, 700, 2000, 1200, 700],
    [5000, 1, 2000, 2000, 1],
  ])("a %i × %i picture under %i is %i × %i", (w, h, limit, cw, ch) => {
    expect(displaySize(w, h, limit)).toEqual({ width: cw, height: ch });
  });

  it.each<[string, number, number, number, number | null]>([
    ["shown no larger than the copy", 2000, 2000, 3840, null],
    ["the copy is the picture already", 9000, 3840, 3840, null],
    ["zoomed past the copy", 2500, 2000, 3840, 3840],
    ["zoomed a little past the copy", 2100, 2000, 8000, 4200],
  ])("%s: sharper copy limit", (_name, shown, copy, natural, limit) => {
    expect(sharperLimit(shown, copy, natural)).toBe(limit);
  });
});
