import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { fakePicture, installFakeCanvas, installFakeImages, type FakeCanvasWorld, type FakeImages, type RecordingContext } from "../../../../tests/pages/unit/fakes/canvas";
import { defaultEditParams } from "../edit/params";
import { resetCapabilities, setCanvasFilterWorks } from "./capabilities";
import { renderEditCanvas, roundedRectPath, type RenderOptions } from "./canvas";
import { renderOptionsOf } from "./edited-image";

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

describe("renderEditCanvas", () => {
  it("default settings: the picture's size, the rounded clip, the shadow pass, no border", async () => {
    const url = await renderEditCanvas(fakePicture(800, 600), options());
    expect(url).toBe("data:image/png;fake;w=800;h=600;q=undefined");
    const ctx = canvas.contexts[0]!;
    const fills = ctx.calls.filter((c) => c.name === "fill");
    // the shadow of the outline (blur 12, 4 px down), then the inside cut out again
    expect(fills[0]!.args).toEqual(["#000000", "source-over", 12, 4]);
    expect(fills[1]!.args[1]).toBe("destination-out");
    expect(fills).toHaveLength(2); // no background
    expect(names(ctx)).toContain("clip");
    expect(names(ctx)).not.toContain("stroke");
    expect(draws(ctx).map((c) => c.args.slice(1))).toEqual([[0, 0, 800, 600]]);
  });

  it("places the picture of a 1:1 box with a background: 600 × 450 at (16, 91) in 632 × 632", async () => {
    await renderEditCanvas(fakePicture(800, 600), options({ bgType: "g1", padding: 16, aspectRatio: "1:1" }));
    const ctx = canvas.contexts[0]!;
    expect(ctx.size).toEqual([632, 632]);
    expect(draws(ctx)[0]!.args.slice(1)).toEqual([16, 91, 600, 450]);
    const background = ctx.calls.filter((c) => c.name === "fill")[2]!;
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
    expect(ctx.calls[0]).toMatchObject({ name: "scale", args: [2, 2] });
    expect(draws(ctx)[0]).toMatchObject({ args: [expect.anything(), 16, 91, 600, 450], scale: 2 });
    // the shadow grows with the picture
    expect(ctx.calls.find((c) => c.name === "fill")!.args).toEqual(["#000000", "source-over", 24, 8]);
  });

  it("draws in order: shadow, background, clipped picture, then the border inside the box", async () => {
    await renderEditCanvas(fakePicture(100, 80), options({ bgType: "custom", borderWidth: 6, borderColor: "#ff0000" }));
    const ctx = canvas.contexts[0]!;
    const order = names(ctx).filter((n) => ["fill", "clip", "drawImage", "stroke"].includes(n));
    expect(order).toEqual(["fill", "fill", "fill", "clip", "drawImage", "stroke"]);
    expect(ctx.calls.find((c) => c.name === "stroke")!.args).toEqual(["#ff0000", 6]);
    // the stroked path starts at the inset rounded rectangle: (b/2 + r, b/2)
    const strokeIndex = ctx.calls.findIndex((c) => c.name === "stroke");
    const lastMove = ctx.calls.slice(0, strokeIndex).filter((c) => c.name === "moveTo").at(-1)!;
    expect(lastMove.args).toEqual([3 + 12, 3]);
    // the clip ends before the border is drawn
    const restoreAfterDraw = ctx.calls.findIndex((c, i) => i > ctx.calls.findIndex((d) => d.name === "drawImage") && c.name === "restore");
    expect(restoreAfterDraw).toBeLessThan(strokeIndex);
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

  it("filters through ctx.filter where the canvas applies it, and only while drawing the picture", async () => {
    await renderEditCanvas(fakePicture(100, 80), options({ brightness: 120, contrast: 90, saturation: 150 }));
    const ctx = canvas.contexts[0]!;
    expect(draws(ctx)[0]!.filter).toBe("brightness(120%) contrast(90%) saturate(150%)");
    expect(ctx.filter).toBe("none");
  });

  it("filters per pixel on a layer of the picture's pixels where the canvas ignores ctx.filter", async () => {
    setCanvasFilterWorks(false);
    await renderEditCanvas(
      fakePicture(800, 600),
      options({ bgType: "g1", padding: 16, aspectRatio: "1:1", scale: 2, brightness: 150 }),
    );
    const [main, layer] = canvas.contexts as [RecordingContext, RecordingContext];
    // the layer covers the picture's pixels (32, 182)–(1232, 1082) and draws it with the same transform
    expect(layer.size).toEqual([1200, 900]);
    expect(layer.calls[0]).toMatchObject({ name: "setTransform", args: [2, 0, 0, 2, -32, -182] });
    expect(draws(layer)[0]!.args.slice(1)).toEqual([16, 91, 600, 450]);
    expect(names(layer)).toContain("putImageData");
    expect(draws(main)).toHaveLength(1);
    expect(draws(main)[0]).toMatchObject({ args: [layer.canvas, 32, 182], scale: 1, filter: "none" });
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
  ])("rotateZ %s° of %s × %s: a second canvas of %s × %s", async (z, w, h, cw, ch) => {
    const url = await renderEditCanvas(fakePicture(w, h), options({ rotateZ: z }));
    expect(url).toBe(`data:image/png;fake;w=${cw};h=${ch};q=undefined`);
    const turned = canvas.contexts[1]!;
    expect(turned.calls.find((c) => c.name === "translate")!.args).toEqual([cw / 2, ch / 2]);
    expect(turned.calls.find((c) => c.name === "rotate")!.args[0]).toBeCloseTo((((z % 360) + 360) % 360) * (Math.PI / 180), 12);
    expect(draws(turned)[0]!.args.slice(1)).toEqual([-w / 2, -h / 2]);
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
