import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { fakePicture, installFakeCanvas, installFakeImages, type FakeCanvasWorld, type FakeImages } from "../../../../tests/pages/unit/fakes/canvas";
import { defaultEditParams, type EditParams } from "../edit/params";
import { resetCapabilities, setCanvasFilterWorks } from "./capabilities";
import { exportEditedImage, renderEditedImage, type EditedImageSource } from "./edited-image";
import { renderSnapshot } from "./snapshot";

vi.mock("./snapshot", () => ({ renderSnapshot: vi.fn() }));
const snapshot = vi.mocked(renderSnapshot);

let canvas: FakeCanvasWorld;
let images: FakeImages;

beforeEach(() => {
  canvas = installFakeCanvas();
  images = installFakeImages();
  resetCapabilities();
  setCanvasFilterWorks(true);
  snapshot.mockReset();
  snapshot.mockResolvedValue("data:image/png;snapshot");
});

afterEach(() => {
  canvas.restore();
  images.restore();
});

function source(change: Partial<EditParams> = {}, nodes: Partial<EditedImageSource> = {}): EditedImageSource {
  return { image: fakePicture(100, 80), params: { ...defaultEditParams(), ...change }, ...nodes };
}

describe("renderEditedImage", () => {
  const content = document.createElement("div");
  const wrapper = document.createElement("section");

  it("gives nothing without a picture", async () => {
    expect(await renderEditedImage({ ...source(), image: null })).toBeNull();
    expect(snapshot).not.toHaveBeenCalled();
  });

  it.each<[string, Partial<EditParams>]>([
    ["a device frame", { mockupDevice: "ipad-pro" }],
    ["an X tilt", { rotateX: 10 }],
    ["a Y turn", { rotateY: -5 }],
  ])("renders %s from the preview's content node, with its rotation", async (_name, change) => {
    const s = source({ ...change, rotateZ: 7 }, { contentNode: content, wrapperNode: wrapper });
    expect(await renderEditedImage(s, 3)).toBe("data:image/png;snapshot");
    // The full picture goes with it: the preview shows only a copy of it.
    expect(snapshot).toHaveBeenCalledWith(content, s.params, 3, s.image);
  });

  it("falls back to the wrapper, leaving its transforms alone", async () => {
    const s = source({ rotateX: 10 }, { contentNode: null, wrapperNode: wrapper });
    await renderEditedImage(s);
    expect(snapshot).toHaveBeenCalledWith(wrapper, null, 1, s.image);
  });

  it("draws on the canvas when the preview is not on the page: no frame, no X/Y rotation", async () => {
    const url = await renderEditedImage(source({ mockupDevice: "imac", rotateX: 30 }), 2);
    expect(snapshot).not.toHaveBeenCalled();
    expect(url).toBe("data:image/png;fake;w=200;h=160;q=undefined");
  });

  it("renders a Z rotation alone on the canvas", async () => {
    const url = await renderEditedImage(source({ rotateZ: 90 }, { contentNode: content }));
    expect(snapshot).not.toHaveBeenCalled();
    expect(url).toBe("data:image/png;fake;w=80;h=100;q=undefined");
  });

  it("turns a snapshot failure into nothing", async () => {
    snapshot.mockRejectedValue(new Error("tainted"));
    expect(await renderEditedImage(source({ rotateY: 20 }, { contentNode: content }))).toBeNull();
  });

  it("passes a canvas failure on", async () => {
    await expect(renderEditedImage({ ...source(), image: fakePicture(1, 1, ";bad") })).rejects.toBeDefined();
  });
});

describe("exportEditedImage", () => {
  it.each<[string, "png" | "jpeg" | "webp", number, string, RegExp]>([
    ["png keeps the render and ignores the quality", "png", 10, "shot.png", /^data:image\/png;fake;w=200;h=160;q=undefined$/],
    ["jpeg at quality 10 is .jpg at 0.1", "jpeg", 10, "shot.jpg", /^data:image\/jpeg;fake;w=200;h=160;q=0\.1$/],
    ["webp at quality 90 is .webp at 0.9", "webp", 90, "shot.webp", /^data:image\/webp;fake;w=200;h=160;q=0\.9$/],
  ])("%s", async (_name, format, quality, fileName, url) => {
    const deliver = vi.fn();
    // the 200 × 160 render is decoded again and re-encoded at its own size
    await exportEditedImage(source(), { format, scale: 2, quality, title: "shot" }, deliver);
    expect(deliver).toHaveBeenCalledTimes(1);
    expect(deliver.mock.calls[0]![1]).toBe(fileName);
    expect(deliver.mock.calls[0]![0]).toMatch(url);
  });

  it.each<[string, "png" | "jpeg" | "webp", string]>([
    ["a.b c", "png", "a.b c.png"],
    ["shot.final", "jpeg", "shot.final.jpg"],
    ["a/b.c/d", "webp", "a/b.c/d.webp"],
    ["name.", "png", "name..png"],
    ["", "png", ".png"],
  ])("the title %j as %s is delivered as %j", async (title, format, fileName) => {
    const deliver = vi.fn();
    await exportEditedImage(source(), { format, scale: 1, quality: 90, title }, deliver);
    expect(deliver.mock.calls[0]![1]).toBe(fileName);
  });

  it("does nothing without a picture or when the render gives nothing", async () => {
    const deliver = vi.fn();
    await exportEditedImage({ ...source(), image: "" }, { format: "png", scale: 1, quality: 90, title: "x" }, deliver);
    snapshot.mockResolvedValue(null as unknown as string);
    snapshot.mockRejectedValue(new Error("no"));
    await exportEditedImage(
      source({ mockupDevice: "iphone-15" }, { contentNode: document.createElement("div") }),
      { format: "jpeg", scale: 1, quality: 90, title: "x" },
      deliver,
    );
    expect(deliver).not.toHaveBeenCalled();
  });

  it("fails when the render cannot be decoded for re-encoding", async () => {
    snapshot.mockResolvedValue("data:image/png;bad");
    const deliver = vi.fn();
    await expect(
      exportEditedImage(
        source({ rotateX: 5 }, { contentNode: document.createElement("div") }),
        { format: "webp", scale: 1, quality: 90, title: "x" },
        deliver,
      ),
    ).rejects.toBeDefined();
    expect(deliver).not.toHaveBeenCalled();
  });
});
