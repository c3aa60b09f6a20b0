import { describe, expect, it } from "vitest";
import { boxFill, fillCss, filterText, paddingOf, shadowOf, stopOffset, type BoxFill } from "./rules";

describe("boxFill", () => {
  it.each<[string, string, string[] | undefined, BoxFill | null]>([
    ["none", "none", ["#123456"], null],
    ["a preset is its gradient, custom colours ignored", "g5", ["#000000"], { kind: "gradient", colors: ["#f7797d", "#FBD786", "#C6C9FF"] }],
    ["an unknown id", "g42", [], null],
    ["custom without colours takes the preset's", "custom", undefined, { kind: "gradient", colors: ["#6366f1", "#8b5cf6", "#d946ef"] }],
    ["custom with two left", "custom", ["#111111", "", "#333333"], { kind: "gradient", colors: ["#111111", "#333333"] }],
    ["one custom colour first", "custom", ["#123456", "", ""], { kind: "solid", color: "#123456" }],
    ["one custom colour not first", "custom", ["", "#123456", ""], { kind: "solid", color: "#123456" }],
    ["custom, every entry empty", "custom", ["", "", ""], null],
  ])("%s", (_name, bgType, colors, fill) => {
    expect(boxFill(bgType, colors)).toEqual(fill);
  });

  it("as CSS: the colour, or the 135° gradient of the colours in order", () => {
    expect(fillCss({ kind: "solid", color: "#abcdef" })).toBe("#abcdef");
    expect(fillCss({ kind: "gradient", colors: ["#111111", "#222222"] })).toBe("linear-gradient(135deg, #111111, #222222)");
    expect(fillCss(null)).toBe("");
  });

  it("spreads the stops evenly from 0 to 1", () => {
    expect([0, 1, 2].map((i) => stopOffset(i, 3))).toEqual([0, 0.5, 1]);
    expect(stopOffset(0, 1)).toBe(0);
  });
});

describe("shadow, padding and filters", () => {
  it("strength 40 is 4 px down, 12 px blur, opacity 0.12; 0 is none", () => {
    const s = shadowOf(40)!;
    expect([s.offsetY, s.blur, s.alpha].map((v) => Number(v.toFixed(9)))).toEqual([4, 12, 0.12]);
    expect(shadowOf(0)).toBeNull();
  });

  it("padding only with a background", () => {
    expect([paddingOf("none", 30), paddingOf("g1", 30), paddingOf("g42", 30)]).toEqual([0, 30, 30]);
  });

  it("names the filters in order", () => {
    expect(filterText(120, 90, 150)).toBe("brightness(120%) contrast(90%) saturate(150%)");
  });
});
