import { describe, expect, it, vi } from "vitest";
import {
  applyParams,
  defaultEditParams,
  editParamKeys,
  hasEdits,
  resetEditParams,
  type EditParamSetters,
  type EditParams,
} from "./params";

function recordingSetters(): { setters: EditParamSetters; calls: Map<string, unknown> } {
  const calls = new Map<string, unknown>();
  const setters = Object.fromEntries(
    editParamKeys.map((k) => [`set${k[0]!.toUpperCase()}${k.slice(1)}`, vi.fn((v: unknown) => calls.set(k, v))]),
  ) as unknown as EditParamSetters;
  return { setters, calls };
}

const edited: EditParams = {
  bgType: "g3",
  customColors: ["#000000", "#111111", "#222222"],
  padding: 50,
  aspectRatio: "9:16",
  rotateX: 10,
  rotateY: -20,
  rotateZ: 30,
  borderWidth: 4,
  borderColor: "#ff0000",
  shadow: 0,
  roundedCorner: 0,
  brightness: 150,
  contrast: 60,
  saturation: 200,
  canvasBg: "lines",
  mockupDevice: "imac",
  mockupColor: "gold",
};

describe("hasEdits", () => {
  it("is false for the defaults", () => {
    expect(hasEdits(defaultEditParams())).toBe(false);
  });

  it.each<[string, Partial<EditParams>, boolean]>([
    ["a preset background", { bgType: "g1" }, true],
    ["a custom background", { bgType: "custom" }, true],
    ["a border", { borderWidth: 1 }, true],
    ["a weaker shadow", { shadow: 39 }, true],
    ["no shadow", { shadow: 0 }, true],
    ["square corners", { roundedCorner: 0 }, true],
    ["an X tilt", { rotateX: -1 }, true],
    ["a Y turn", { rotateY: 1 }, true],
    ["a plane rotation", { rotateZ: 180 }, true],
    ["brightness", { brightness: 101 }, true],
    ["contrast", { contrast: 50 }, true],
    ["saturation", { saturation: 200 }, true],
    ["a device", { mockupDevice: "iphone-15" }, true],
    ["the lines backdrop alone", { canvasBg: "lines" }, true],
    ["the solid backdrop", { canvasBg: "none" }, true],
    ["an aspect ratio", { aspectRatio: "1:1" }, true],
    ["padding without a background", { padding: 40 }, false],
    ["custom colours without a background", { customColors: ["#000000"] }, false],
    ["a border colour without a border", { borderColor: "#000000" }, false],
    ["a frame colour without a device", { mockupColor: "gold" }, false],
  ])("%s → %s", (_name, change, expected) => {
    expect(hasEdits({ ...defaultEditParams(), ...change })).toBe(expected);
  });
});

describe("resetEditParams", () => {
  it("sets every field but the frame colour to its default", () => {
    const { setters, calls } = recordingSetters();
    resetEditParams(setters);
    const defaults = defaultEditParams();
    expect(calls.has("mockupColor")).toBe(false);
    expect(setters.setMockupColor).not.toHaveBeenCalled();
    for (const key of editParamKeys.filter((k) => k !== "mockupColor")) {
      expect(calls.get(key), key).toEqual(defaults[key]);
    }
    expect(hasEdits({ ...edited, ...Object.fromEntries(calls) })).toBe(false);
  });

  it("hands out fresh colour lists, so that changing one does not change the defaults", () => {
    const { setters, calls } = recordingSetters();
    resetEditParams(setters);
    (calls.get("customColors") as string[]).push("#000000");
    expect(defaultEditParams().customColors).toEqual(["#6366f1", "#8b5cf6", "#d946ef"]);
  });
});

describe("applyParams", () => {
  it("sets all seventeen fields from one value", () => {
    const { setters, calls } = recordingSetters();
    applyParams(setters, edited);
    expect(Object.fromEntries(calls)).toEqual(edited);
    expect(calls.size).toBe(17);
  });
});
