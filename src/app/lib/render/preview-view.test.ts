import { describe, expect, it } from "vitest";
import { fitBox, fitView, panAnchor, panView, zoomView } from "./preview-view";

describe("fit", () => {
  it.each([
    // the picture's box at the layer's origin
    [1000, 800, { x: 0, y: 0, width: 2000, height: 1000 }, { x: 0, y: 150, scale: 0.5 }],
    [1000, 800, { x: 0, y: 0, width: 400, height: 200 }, { x: 300, y: 300, scale: 1 }],
    [1000, 800, { x: 0, y: 0, width: 1000, height: 1600 }, { x: 250, y: 0, scale: 0.5 }],
    // laid out away from the origin: the picture itself is centred, not the layer
    [1000, 800, { x: 300, y: 24, width: 400, height: 200 }, { x: 0, y: 276, scale: 1 }],
    [1000, 800, { x: 40, y: 10, width: 1000, height: 1600 }, { x: 230, y: -5, scale: 0.5 }],
  ])("area %d × %d, picture %o", (aw, ah, box, view) => {
    expect(fitView(aw, ah, box)).toEqual(view);
  });

  it("a picture without a size is never fitted", () => {
    expect(fitView(1000, 800, null)).toBeNull();
    expect(fitView(1000, 800, { x: 0, y: 0, width: 0, height: 100 })).toBeNull();
    expect(fitBox(0, 100, { x: 0, y: 0, width: 500, height: 100 })).toBeNull();
    expect(fitBox(100, 0, null)).toBeNull();
  });

  it("measures the picture as laid out, its natural size only where it has no layout", () => {
    const laid = { x: 12, y: 24, width: 800, height: 450 };
    expect(fitBox(3840, 2160, laid)).toBe(laid);
    expect(fitBox(3840, 2160, { x: 12, y: 24, width: 0, height: 0 })).toEqual({ x: 0, y: 0, width: 3840, height: 2160 });
    expect(fitBox(3840, 2160, null)).toEqual({ x: 0, y: 0, width: 3840, height: 2160 });
  });
});

describe("wheel zoom", () => {
  it("keeps the point under the pointer where it is", () => {
    const v = { x: 40, y: -20, scale: 0.8 };
    for (const deltaY of [120, -120]) {
      const next = zoomView(v, 300, 200, deltaY);
      expect(next.scale).toBeCloseTo(deltaY > 0 ? 0.72 : 0.88, 10);
      // the content point under (300, 200) before and after
      expect((300 - next.x) / next.scale).toBeCloseTo((300 - v.x) / v.scale, 10);
      expect((200 - next.y) / next.scale).toBeCloseTo((200 - v.y) / v.scale, 10);
    }
  });

  it("stops at 0.05 and at 20 without moving the view", () => {
    const low = { x: 10, y: 20, scale: 0.05 };
    expect(zoomView(low, 500, 400, 100)).toEqual(low);
    let v = { x: 0, y: 0, scale: 1 };
    for (let i = 0; i < 100; i++) v = zoomView(v, 100, 100, -1);
    expect(v.scale).toBe(20);
  });

  it("a sideways wheel (vertical delta 0) zooms in", () => {
    expect(zoomView({ x: 0, y: 0, scale: 1 }, 0, 0, 0).scale).toBeCloseTo(1.1, 12);
  });
});

describe("pan", () => {
  it("follows the pointer from the anchor", () => {
    const v = { x: 10, y: 10, scale: 2 };
    const anchor = panAnchor(v, 100, 100);
    expect(panView(v, anchor, 60, 130)).toEqual({ x: -30, y: 40, scale: 2 });
  });
});
