import { describe, expect, it } from "vitest";
import { defaultEditParams } from "../edit/params";
import {
  backdropPositionCss,
  backdropStyle,
  borderCss,
  boxStyle,
  contentStyle,
  groupStyle,
  pictureStyle,
  shadowCss,
  transform3dCss,
  viewTransformCss,
} from "./preview-css";

describe("3D text", () => {
  it.each([
    [0, 0, 0, ""],
    [0, 0, 5, "perspective(900px) rotateX(0deg) rotateY(0deg) rotateZ(5deg)"],
    [8, -18, 0, "perspective(900px) rotateX(8deg) rotateY(-18deg) rotateZ(0deg)"],
    [-180, 180, 90, "perspective(900px) rotateX(-180deg) rotateY(180deg) rotateZ(90deg)"],
  ])("rotate %d/%d/%d gives %j", (x, y, z, text) => {
    expect(transform3dCss(x, y, z)).toBe(text);
  });

  it("without a rotation the content node carries no transform at all", () => {
    expect(contentStyle({ rotateX: 0, rotateY: 0, rotateZ: 0 })).not.toHaveProperty("transform");
    expect(contentStyle({ rotateX: 12, rotateY: 0, rotateZ: 0 }).transform).toBe(
      "perspective(900px) rotateX(12deg) rotateY(0deg) rotateZ(0deg)",
    );
  });
});

describe("shadow and border", () => {
  it.each([
    [40, "0 4px 12px rgba(0,0,0,0.12)"],
    [100, "0 10px 30px rgba(0,0,0,0.3)"],
    [7, "0 0.7px 2.1px rgba(0,0,0,0.021)"],
    [0, "none"],
  ])("shadow %d is %j", (s, text) => {
    expect(shadowCss(s)).toBe(text);
  });

  it.each([
    [0, "#ff0000", "none"],
    [3, "#112233", "3px solid #112233"],
  ])("border %d %s is %j", (w, c, text) => {
    expect(borderCss(w, c)).toBe(text);
  });

  it("the box takes padding only with a background, and its background text", () => {
    const p = { ...defaultEditParams(), padding: 40 };
    expect(boxStyle(p)).toMatchObject({ padding: "0px", background: "none", borderRadius: "12px", border: "none" });
    expect(boxStyle({ ...p, bgType: "g1", borderWidth: 2 })).toMatchObject({
      padding: "40px",
      background: "linear-gradient(135deg, #f093fb, #f5576c)",
      border: "2px solid #ffffff",
      boxShadow: "0 4px 12px rgba(0,0,0,0.12)",
    });
  });
});

describe("box group and picture", () => {
  it("a ratio makes the group 500 px wide at the ratio and caps the picture's height", () => {
    expect(groupStyle("16:9")).toEqual({ position: "relative", width: "500px", aspectRatio: "1.7777777777777777" });
    expect(groupStyle("original")).toEqual({ position: "relative" });
    const picture = pictureStyle({ aspectRatio: "9:16", brightness: 120, contrast: 90, saturation: 150 });
    expect(Number.parseFloat(picture.maxHeight!)).toBeCloseTo(888.888, 2);
    expect(picture).toMatchObject({ objectFit: "contain", filter: "brightness(120%) contrast(90%) saturate(150%)" });
    expect(pictureStyle({ aspectRatio: "original", brightness: 100, contrast: 100, saturation: 100 })).not.toHaveProperty("maxHeight");
  });
});

describe("backdrop", () => {
  it.each([
    [false, "dots", "radial-gradient(circle, #a1a1aa 1px, transparent 1px)"],
    [true, "dots", "radial-gradient(circle, rgba(161,161,170,0.15) 1px, transparent 1px)"],
    [
      false,
      "lines",
      "repeating-linear-gradient(0deg, #a1a1aa 0px, #a1a1aa 1px, transparent 1px, transparent 24px), " +
        "repeating-linear-gradient(90deg, #a1a1aa 0px, #a1a1aa 1px, transparent 1px, transparent 24px)",
    ],
  ])("dark %s, %s", (dark, kind, image) => {
    expect(backdropStyle(kind, dark)).toEqual({ backgroundImage: image, backgroundSize: "24px 24px" });
  });

  it("solid has no pattern", () => {
    expect(backdropStyle("none", false).backgroundImage).toBe("none");
  });

  it.each([
    [-30, 0, "-6px 0px"],
    [50, -49, "2px -1px"],
    [-24, 24, "0px 0px"],
    [12.5, 0, "12.5px 0px"],
  ])("pan to %d, %d puts the pattern at %j", (x, y, text) => {
    expect(backdropPositionCss({ x, y, scale: 3 })).toBe(text);
  });

  it("view transform text", () => {
    expect(viewTransformCss({ x: 0, y: 150, scale: 0.5 })).toBe("translate(0px, 150px) scale(0.5)");
  });
});
