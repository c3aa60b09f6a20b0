import { defaultEditParams, type EditParams } from "../../src/app/lib/edit/params";
import { drawEdit } from "../../src/app/lib/render/canvas";
import { renderOptionsOf } from "../../src/app/lib/render/edited-image";
import { loadImage } from "../../src/app/lib/render/image";
import { installHarness } from "../../tests/pages/render/harness-page";

const base: EditParams = { ...defaultEditParams(), bgType: "g5", padding: 40, aspectRatio: "16:9", borderWidth: 8, shadow: 60, roundedCorner: 24, brightness: 110, contrast: 105, saturation: 120, rotateZ: 8 };
function capture(width: number, height: number): string {
  const canvas = document.createElement("canvas"); canvas.width = width; canvas.height = height;
  const ctx = canvas.getContext("2d")!; ctx.fillStyle = "#336699"; ctx.fillRect(0, 0, width, height);
  for (let i = 0; i < 400; i++) { ctx.fillStyle = `hsl(${(i * 37) % 360} 70% 50%)`; ctx.fillRect((i * 211) % width, (i * 127) % height, 300, 100); }
  return canvas.toDataURL("image/png");
}
installHarness(async () => {
  const picture = capture(3840, 2160);
  const img = await loadImage(picture);
  const out: Record<string, number> = {};
  const variants: [string, Partial<EditParams>][] = [
    ["all", {}], ["no shadow", { shadow: 0 }], ["no filter", { brightness: 100, contrast: 100, saturation: 100 }],
    ["no rotation", { rotateZ: 0 }], ["bare", { shadow: 0, brightness: 100, contrast: 100, saturation: 100, rotateZ: 0, bgType: "none", borderWidth: 0, roundedCorner: 0 }],
  ];
  for (const [name, change] of variants) {
    const o = renderOptionsOf({ ...base, ...change }, 2);
    drawEdit(img, 3840, 2160, o).getContext("2d")!.getImageData(0, 0, 1, 1);
    let t = performance.now();
    const c = drawEdit(img, 3840, 2160, o);
    c.getContext("2d")!.getImageData(0, 0, 1, 1);
    out[`${name}: draw`] = performance.now() - t;
    t = performance.now();
    c.toDataURL("image/png");
    out[`${name}: encode ${c.width}x${c.height}`] = performance.now() - t;
  }
  return out;
});
