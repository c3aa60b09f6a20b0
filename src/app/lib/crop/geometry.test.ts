import { describe, expect, it } from "vitest";
import { cropDraw, dragSelection, layoutCrop, selectionPictureSize, type DragKind, type Rect } from "./geometry";

describe("layoutCrop", () => {
  it("fits 3600 × 2400 into a 1000 × 700 work area", () => {
    const layout = layoutCrop({ width: 3600, height: 2400 }, { width: 1000, height: 700 });
    expect(layout).toEqual({
      display: { width: 870, height: 580 },
      offset: { x: 65, y: 60 },
      selection: { x: 44, y: 29, width: 783, height: 522 },
    });
    expect(selectionPictureSize(layout.selection, { width: 3600, height: 2400 }, layout.display)).toEqual({
      width: 3240,
      height: 2160,
    });
  });

  it("never enlarges: a small picture is drawn at its own size, centred", () => {
    const layout = layoutCrop({ width: 400, height: 300 }, { width: 1000, height: 700 });
    expect(layout.display).toEqual({ width: 400, height: 300 });
    expect(layout.offset).toEqual({ x: 300, y: 200 });
    expect(layout.selection).toEqual({ x: 20, y: 15, width: 360, height: 270 });
  });

  it("a tall picture is limited by the height", () => {
    const layout = layoutCrop({ width: 500, height: 2000 }, { width: 1000, height: 700 });
    expect(layout.display).toEqual({ width: 145, height: 580 });
    expect(layout.offset).toEqual({ x: 428, y: 60 });
  });
});

describe("dragSelection", () => {
  const display = { width: 870, height: 580 };
  const start: Rect = { x: 44, y: 29, width: 783, height: 522 };

  it.each<[string, DragKind, number, number, Rect]>([
    ["move by a little", "move", 10, -5, { x: 54, y: 24, width: 783, height: 522 }],
    ["move stops at the right and top edges", "move", 1000, -1000, { x: 87, y: 0, width: 783, height: 522 }],
    ["move stops at the left and bottom edges", "move", -1000, 1000, { x: 0, y: 58, width: 783, height: 522 }],
    ["e grows past the picture's edge", "e", 200, 50, { x: 44, y: 29, width: 983, height: 522 }],
    ["e stops at 10", "e", -2000, 0, { x: 44, y: 29, width: 10, height: 522 }],
    ["w far to the right stops at 10, right edge fixed", "w", 2000, 0, { x: 817, y: 29, width: 10, height: 522 }],
    ["w to the left passes the picture's edge", "w", -100, 0, { x: -56, y: 29, width: 883, height: 522 }],
    ["s grows downwards", "s", 0, 100, { x: 44, y: 29, width: 783, height: 622 }],
    ["n far down stops at 10, bottom edge fixed", "n", 0, 1000, { x: 44, y: 541, width: 783, height: 10 }],
    ["se past the corner", "se", 200, 300, { x: 44, y: 29, width: 983, height: 822 }],
    ["nw up and left", "nw", -100, -50, { x: -56, y: -21, width: 883, height: 572 }],
    ["ne combines n and e", "ne", 20, 30, { x: 44, y: 59, width: 803, height: 492 }],
    ["sw combines s and w", "sw", 20, 30, { x: 64, y: 29, width: 763, height: 552 }],
  ])("%s", (_name, kind, dx, dy, expected) => {
    expect(dragSelection(kind, start, dx, dy, display)).toEqual(expected);
  });
});

describe("cropDraw", () => {
  // A 200 × 100 picture drawn at 100 × 50: every display pixel is 2 picture pixels.
  const natural = { width: 200, height: 100 };
  const display = { width: 100, height: 50 };

  it.each<[string, Rect, ReturnType<typeof cropDraw>]>([
    [
      "inside the picture: the area at full resolution",
      { x: 10, y: 5, width: 40, height: 20 },
      {
        canvas: { width: 80, height: 40 },
        source: { x: 20, y: 10, width: 80, height: 40 },
        target: { x: 0, y: 0, width: 80, height: 40 },
      },
    ],
    [
      "past the bottom right: transparent margins there",
      { x: 50, y: 25, width: 100, height: 50 },
      {
        canvas: { width: 200, height: 100 },
        source: { x: 100, y: 50, width: 100, height: 50 },
        target: { x: 0, y: 0, width: 100, height: 50 },
      },
    ],
    [
      "past the top left: the picture starts inside the canvas",
      { x: -10, y: -5, width: 20, height: 10 },
      {
        canvas: { width: 40, height: 20 },
        source: { x: 0, y: 0, width: 20, height: 10 },
        target: { x: 20, y: 10, width: 20, height: 10 },
      },
    ],
    [
      "entirely outside: all transparent",
      { x: 150, y: 0, width: 10, height: 10 },
      { canvas: { width: 20, height: 20 }, source: null, target: null },
    ],
  ])("%s", (_name, selection, expected) => {
    expect(cropDraw(selection, natural, display)).toEqual(expected);
  });

  it("the canvas is the rounded picture size and the area is stretched onto it", () => {
    // 3600 × 2400 at 870 × 580: 783 display pixels are 3240 picture pixels.
    const draw = cropDraw(
      { x: 44, y: 29, width: 783, height: 522 },
      { width: 3600, height: 2400 },
      { width: 870, height: 580 },
    );
    expect(draw.canvas).toEqual({ width: 3240, height: 2160 });
    expect(draw.source?.x).toBeCloseTo(182.07, 2);
    expect(draw.target?.width).toBeCloseTo(3240, 6);
  });
});
