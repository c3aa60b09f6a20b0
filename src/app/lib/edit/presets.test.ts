import { describe, expect, it } from "vitest";
import { aspectRatios, backgroundPresets, ratioOf } from "./presets";
import { backgroundCss } from "./rules";

describe("backgroundCss", () => {
  it.each<[string, string, string[] | undefined, string]>([
    ["none", "none", undefined, ""],
    ["a two-colour preset", "g1", undefined, "linear-gradient(135deg, #f093fb, #f5576c)"],
    ["a three-colour preset keeps the case", "g5", undefined, "linear-gradient(135deg, #f7797d, #FBD786, #C6C9FF)"],
    ["a preset ignores custom colours", "g7", ["#000000"], "linear-gradient(135deg, #0f0c29, #302b63, #24243e)"],
    ["an unknown id", "g9", undefined, ""],
    ["custom without colours uses the preset", "custom", undefined, "linear-gradient(135deg, #6366f1, #8b5cf6, #d946ef)"],
    ["custom with three colours", "custom", ["#111111", "#222222", "#333333"], "linear-gradient(135deg, #111111, #222222, #333333)"],
    ["custom with two left", "custom", ["#111111", "", "#333333"], "linear-gradient(135deg, #111111, #333333)"],
    ["a single custom colour is plain", "custom", ["", "#abcdef", ""], "#abcdef"],
    ["custom with every entry empty", "custom", ["", "", ""], ""],
    ["custom with an empty list", "custom", [], ""],
  ])("%s", (_name, bgType, colors, expected) => {
    expect(backgroundCss(bgType, colors)).toBe(expected);
  });
});

describe("tables", () => {
  it("lists the backgrounds and ratios in tile and button order", () => {
    expect(backgroundPresets.map((p) => p.id)).toEqual(["none", "g1", "g2", "g3", "g4", "g5", "g6", "g7", "custom"]);
    expect(aspectRatios.map((a) => a.id)).toEqual(["original", "16:9", "4:3", "1:1", "3:4", "9:16"]);
  });

  it.each<[string, number | null]>([
    ["original", null],
    ["16:9", 16 / 9],
    ["9:16", 9 / 16],
    ["1:1", 1],
    ["2:1", null],
  ])("ratio of %s", (id, ratio) => {
    expect(ratioOf(id)).toBe(ratio);
  });
});
