import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { fakePicture, installFakeCanvas, installFakeImages, type FakeCanvasWorld, type FakeImages, type RecordingContext } from "../../../../tests/pages/unit/fakes/canvas";
import { defaultEditParams } from "../edit/params";
import { resetCapabilities, setCanvasFilterWorks } from "./capabilities";
import { renderEditCanvas, roundedRectPath, type RenderOptions } from "./canvas";
import { renderOptionsOf } from "./edited-image";
import { boxStyle } from "./preview-css";

let canvas: FakeCanvasWorld;
let images: FakeImages;

beforeEach(() => {
  canvas = installFakeCanvas();
  images = installFakeImages();
  resetCapabilities();
  setCanvasFilterWorks(true);
});

afterEach(() => {
  canvas.restore();
  images.restore();
  resetCapabilities();
});

function options(change: Partial<RenderOptions> = {}): RenderOptions {
  return { ...renderOptionsOf(defaultEditParams()), ...change };
}

function names(ctx: RecordingContext): string[] {
  return ctx.calls.map((c) => c.name);
}

function draws(ctx: RecordingContext) {
  return ctx.calls.filter((c) => c.name === "drawImage");
}

function fills(ctx: RecordingContext) {
  return ctx.calls.filter((c) => c.name === "fill");
}

/** Where a point in user units of a call's transform lands on the canvas. */
function device(matrix: number[], x: number, y: number): [number, number] {
  const [a, b, c, d, e, f] = matrix as [number, number, number, number, number, number];
  return [a * x + c * y + e, b * x + d * y + f];
}

describe("renderEditCanvas", () => {
  it("default settings: the picture's size, the rounded clip, the corner shadows, no border", async () => {
    const url = await renderEditCanvas(fakePicture(800, 600), options());
    expect(url).toBe("data:image/png;fake;w=800;h=600;q=undefined");
    const ctx = canvas.contexts[0]!;
    const shadows = fills(ctx).filter((f) => f.args[2] === 12);
    // one shadow per corner, blur 12, 4 px down, landing where the outline is (the fill itself
    // is moved off the canvas and the shadow offset brings it back)
    expect(shadows).toHaveLength(4);
    for (const f of shadows) {
      expect(f.args.slice(0, 2)).toEqual(["#000000", "source-over"]);
      expect(f.matrix[4]! + (f.args[3] as number)).toBeCloseTo(0, 9);
      expect(f.args[4]).toBeCloseTo(4, 9);
    }
    const rest = fills(ctx).filter((f) => f.args[2] !== 12);
    expect(rest.map((f) => f.args[1])).toEqual(["destination-out"]); // the inside cut out; no background
    expect(names(ctx)).not.toContain("stroke");
    expect(draws(ctx).map((c) => c.args.slice(1))).toEqual([[0, 0, 800, 600]]);
    expect(draws(ctx)[0]!.matrix).toEqual([1, 0, 0, 1, 0, 0]);
  });

  it("places the picture of a 1:1 box with a background: 600 × 450 at (16, 91) in 632 × 632", async () => {
    await renderEditCanvas(fakePicture(800, 600), options({ bgType: "g1", padding: 16, aspectRatio: "1:1" }));
    const ctx = canvas.contexts[0]!;
    expect(ctx.size).toEqual([632, 632]);
    expect(draws(ctx)[0]!.args.slice(1)).toEqual([16, 91, 600, 450]);
    const background = fills(ctx).find((f) => typeof f.args[0] === "object")!;
    const gradient = background.args[0] as { args: number[]; stops: [number, string][] };
    expect(gradient.args).toEqual([0, 0, 632, 632]);
    expect(gradient.stops).toEqual([
      [0, "#f093fb"],
      [1, "#f5576c"],
    ]);
  });

  it("scale 2 gives a 1264 × 1264 canvas with the same drawing, scaled", async () => {
    await renderEditCanvas(
      fakePicture(800, 600),
      options({ bgType: "g1", padding: 16, aspectRatio: "1:1", scale: 2 }),
    );
    const ctx = canvas.contexts[0]!;
    expect(ctx.size).toEqual([1264, 1264]);
    expect(ctx.calls[0]).toMatchObject({ name: "setTransform", args: [2, 0, 0, 2, 0, 0] });
    expect(draws(ctx)[0]).toMatchObject({ args: [expect.anything(), 16, 91, 600, 450], scale: 2 });
    // the shadow grows with the picture
    const shadow = fills(ctx)[0]!;
    expect(shadow.args[2]).toBe(24);
    expect(shadow.args[4]).toBeCloseTo(8, 9);
  });

  it("draws in order: shadow, background, clipped picture, then the border inside the box", async () => {
    await renderEditCanvas(fakePicture(100, 80), options({ bgType: "custom", borderWidth: 6, borderColor: "#ff0000" }));
    const ctx = canvas.contexts[0]!;
    const index = (pred: (c: (typeof ctx.calls)[number]) => boolean) => ctx.calls.findIndex(pred);
    const lastShadow = ctx.calls.map((c) => c.name === "fill" && c.args[2] === 12).lastIndexOf(true);
    const cut = index((c) => c.name === "fill" && c.args[1] === "destination-out");
    const background = index((c) => c.name === "fill" && typeof c.args[0] === "object");
    const picture = index((c) => c.name === "drawImage");
    const clip = ctx.calls.slice(0, picture).map((c) => c.name).lastIndexOf("clip");
    const stroke = index((c) => c.name === "stroke");
    expect([lastShadow < cut, cut < background, background < clip, clip < picture, picture < stroke]).toEqual([true, true, true, true, true]);
    expect(ctx.calls[stroke]!.args).toEqual(["#ff0000", 6]);
    // the stroked path starts at the inset rounded rectangle: (b/2 + r, b/2)
    const lastMove = ctx.calls.slice(0, stroke).filter((c) => c.name === "moveTo").at(-1)!;
    expect(lastMove.args).toEqual([3 + 12, 3]);
    // the clip ends before the border is drawn
    const restoreAfterDraw = ctx.calls.findIndex((c, i) => i > picture && c.name === "restore");
    expect(restoreAfterDraw).toBeLessThan(stroke);
  });

  it("square corners: no shadow shows, and none is drawn", async () => {
    await renderEditCanvas(fakePicture(100, 80), options({ roundedCorner: 0, shadow: 100 }));
    expect(fills(canvas.contexts[0]!)).toHaveLength(0);
  });

  it("square corners: no clip, the border on the inset rectangle", async () => {
    await renderEditCanvas(fakePicture(100, 80), options({ roundedCorner: 0, borderWidth: 4 }));
    const ctx = canvas.contexts[0]!;
    expect(names(ctx)).not.toContain("clip");
    expect(ctx.calls.filter((c) => c.name === "rect").at(-1)!.args).toEqual([2, 2, 96, 76]);
  });

  it("no shadow pass at strength 0", async () => {
    await renderEditCanvas(fakePicture(100, 80), options({ shadow: 0 }));
    expect(names(canvas.contexts[0]!)).not.toContain("fill");
  });

  it("filters through ctx.filter where the canvas applies it, at the picture's own size", async () => {
    await renderEditCanvas(fakePicture(100, 80), options({ brightness: 120, contrast: 90, saturation: 150, scale: 3 }));
    const [main, layer] = canvas.contexts as [RecordingContext, RecordingContext];
    expect(layer.size).toEqual([100, 80]);
    expect(draws(layer)[0]).toMatchObject({ args: [expect.anything(), 0, 0, 100, 80], filter: "brightness(120%) contrast(90%) saturate(150%)" });
    expect(names(layer)).not.toContain("putImageData");
    expect(draws(main)[0]).toMatchObject({ args: [layer.canvas, 0, 0, 100, 80], scale: 3, filter: "none" });
  });

  it("filters per pixel, at the picture's own size, where the canvas ignores ctx.filter", async () => {
    setCanvasFilterWorks(false);
    await renderEditCanvas(
      fakePicture(800, 600),
      options({ bgType: "g1", padding: 16, aspectRatio: "1:1", scale: 2, brightness: 150 }),
    );
    const [main, layer] = canvas.contexts as [RecordingContext, RecordingContext];
    expect(layer.size).toEqual([800, 600]);
    expect(draws(layer)[0]!.args.slice(1)).toEqual([0, 0, 800, 600]);
    expect(names(layer)).toContain("putImageData");
    // then drawn where and as the picture would be, without a filter of the canvas
    expect(draws(main)).toHaveLength(1);
    expect(draws(main)[0]).toMatchObject({ args: [layer.canvas, 16, 91, 600, 450], scale: 2, filter: "none" });
  });

  it("leaves the filter alone for 100 / 100 / 100", async () => {
    setCanvasFilterWorks(false);
    await renderEditCanvas(fakePicture(100, 80), options());
    expect(canvas.contexts).toHaveLength(1);
    expect(draws(canvas.contexts[0]!)[0]!.filter).toBe("none");
  });

  it.each<[number, number, number, number, number]>([
    [45, 100, 100, 141, 141],
    [-90, 800, 600, 600, 800],
    [180, 800, 600, 800, 600],
  ])("rotateZ %s° of %s × %s: one canvas of %s × %s, the box turned about its centre", async (z, w, h, cw, ch) => {
    const url = await renderEditCanvas(fakePicture(w, h), options({ rotateZ: z, shadow: 0 }));
    expect(url).toBe(`data:image/png;fake;w=${cw};h=${ch};q=undefined`);
    expect(canvas.contexts).toHaveLength(1);
    const ctx = canvas.contexts[0]!;
    const draw = draws(ctx)[0]!;
    expect(draw.args.slice(1)).toEqual([0, 0, w, h]);
    const centre = device(draw.matrix, w / 2, h / 2);
    expect(centre[0]).toBeCloseTo(cw / 2, 9);
    expect(centre[1]).toBeCloseTo(ch / 2, 9);
    // clockwise: the box's top-left corner goes where the turn takes it
    const θ = (((z % 360) + 360) % 360) * (Math.PI / 180);
    const corner = device(draw.matrix, 0, 0);
    expect(corner[0]).toBeCloseTo(cw / 2 + (-w / 2) * Math.cos(θ) - (-h / 2) * Math.sin(θ), 9);
    expect(corner[1]).toBeCloseTo(ch / 2 + (-w / 2) * Math.sin(θ) + (-h / 2) * Math.cos(θ), 9);
    // nothing shows beyond the box's own edges
    expect(ctx.calls.slice(0, 3).map((c) => c.name)).toEqual(["setTransform", "beginPath", "rect"]);
    expect(ctx.calls[2]!.args).toEqual([0, 0, w, h]);
  });

  it("turns the shadow offset with the box", async () => {
    await renderEditCanvas(fakePicture(100, 100), options({ rotateZ: 90, shadow: 40 }));
    const ctx = canvas.contexts[0]!;
    const frame = ctx.calls[0]!.args as number[];
    for (const shadow of fills(ctx).filter((f) => f.args[2] === 12)) {
      // where the shadow lands relative to the outline: the fill's move plus the shadow offset
      const net = [
        shadow.matrix[4]! - frame[4]! + (shadow.args[3] as number),
        shadow.matrix[5]! - frame[5]! + (shadow.args[4] as number),
      ];
      // 4 px down in the box is 4 px to the left once turned clockwise by 90°
      expect(net[0]).toBeCloseTo(-4, 6);
      expect(net[1]).toBeCloseTo(0, 6);
    }
  });

  it("fails when the picture cannot be decoded", async () => {
    await expect(renderEditCanvas(fakePicture(10, 10, ";bad"), options())).rejects.toBeInstanceOf(Event);
  });
});

describe("roundedRectPath", () => {
  it("clamps the radius to half the shorter side", () => {
    canvas.contexts.length = 0;
    const el = document.createElement("canvas");
    const ctx = el.getContext("2d")!;
    roundedRectPath(ctx, 10, 20, 40, 30, 50);
    const rec = canvas.contexts[0]!;
    expect(rec.calls[0]!.name).toBe("beginPath");
    expect(rec.calls[1]).toMatchObject({ name: "moveTo", args: [25, 20] });
    expect(rec.calls.filter((c) => c.name === "arcTo").map((c) => c.args[4])).toEqual([15, 15, 15, 15]);
    expect(rec.calls.at(-1)!.name).toBe("closePath");
    expect(names(rec)).not.toContain("fill");
  });
});

// The preview and an export read the same fill rule: what the box shows is what the canvas fills.
describe("the preview and the canvas agree", () => {
  it.each<[string, string, string[]]>([
    ["one custom colour not first", "custom", ["", "#123456", ""]],
    ["one custom colour first", "custom", ["#abcdef", "", ""]],
    ["custom, every entry empty", "custom", ["", "", ""]],
    ["an unknown preset", "g42", []],
  ])("%s", async (_name, bgType, customColors) => {
    const params = { ...defaultEditParams(), bgType: bgType as "custom", customColors, roundedCorner: 0, shadow: 0 };
    const css = boxStyle(params).background;
    await renderEditCanvas(fakePicture(100, 80), renderOptionsOf(params));
    const filled = canvas.contexts[0]!.calls.filter((c) => c.name === "fill").map((c) => c.args[0]);
    expect(filled).toEqual(css === "none" ? [] : [css]);
  });
});
