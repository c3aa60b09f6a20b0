import { describe, expect, it } from "vitest";
import { displaySurfaceAttribute, withFullPicture } from "./surface";

const picture = "data:image/png;base64,iVBORw0KGgo=";

function preview(): { node: HTMLElement; surface: HTMLCanvasElement } {
  const node = document.createElement("div");
  const box = document.createElement("div");
  const surface = document.createElement("canvas");
  surface.setAttribute(displaySurfaceAttribute, "");
  surface.setAttribute("aria-label", "capture");
  surface.setAttribute("style", "display: block; width: 100%; aspect-ratio: 3840 / 2160; opacity: 1;");
  box.append(surface);
  node.append(box);
  document.body.append(node);
  return { node, surface };
}

describe("withFullPicture", () => {
  it("draws the full picture where the surface is, in its place and style, and puts the surface back", async () => {
    const { node, surface } = preview();
    HTMLImageElement.prototype.decode = () => Promise.resolve();
    const seen = await withFullPicture(node, picture, async () => {
      const img = node.querySelector("img");
      return {
        src: img?.getAttribute("src"),
        style: img?.getAttribute("style"),
        alt: img?.alt,
        inBox: img?.parentElement === node.firstElementChild,
        canvases: node.querySelectorAll("canvas").length,
      };
    });
    expect(seen).toEqual({
      src: picture,
      style: surface.getAttribute("style"),
      alt: "capture",
      inBox: true,
      canvases: 0,
    });
    expect(node.querySelector("img")).toBeNull();
    expect(node.firstElementChild?.firstElementChild).toBe(surface);
  });

  it("puts the surface back when the drawing fails", async () => {
    const { node, surface } = preview();
    await expect(withFullPicture(node, picture, () => Promise.reject(new Error("no")))).rejects.toThrow("no");
    expect(node.firstElementChild?.firstElementChild).toBe(surface);
  });

  it("leaves a node without surfaces alone", async () => {
    const node = document.createElement("div");
    node.innerHTML = "<img src='x.png'>";
    expect(await withFullPicture(node, picture, async () => node.innerHTML)).toBe("<img src=\"x.png\">");
  });
});
