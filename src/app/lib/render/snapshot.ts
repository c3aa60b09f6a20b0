// The snapshot path: a picture of the preview's content node, for what only the preview can show
// (a device frame, a 3D rotation).
//
// Contract with the preview: `node` is the element that carries the 3D transform
// "perspective(900px) rotateX(X) rotateY(Y) rotateZ(Z)" (or no transform when all three are 0)
// about its CSS transform origin, and holds the device frame or the styled box. The renderer reads
// its layout size (offsetWidth/Height), its on-screen bounding rectangle (zoom and 3D included) and
// its computed transform origin; it takes the rotation from the edit settings rather than from the
// element's style, whose value may be half-way through a transition.
//
// DOM snapshots draw 3D transforms flat, so a rotated node is snapshotted untransformed at its
// layout size and then warped with the same projective transform as the preview, centred in the
// output. Without a rotation the library renders the node as it is. Controls that belong to the
// preview only (the clear button) are left out of every snapshot.

import { withFullPicture } from "../display/surface";
import { createCanvas } from "./image";
import { flatContentOverride, isPreviewOnly } from "./preview-css";
import { planWarp, previewTransform, warpPixels, type Rotation3d } from "./projective";

type SnapshotLibrary = typeof import("html-to-image");

let library: Promise<SnapshotLibrary> | undefined;

function loadLibrary(): Promise<SnapshotLibrary> {
  library ??= import("html-to-image").catch((error: unknown) => {
    library = undefined;
    throw error;
  });
  return library;
}

export interface SnapshotSize {
  /** Layout size of the node, CSS px. */
  layoutWidth: number;
  layoutHeight: number;
  /** Size of the picture, CSS px: the larger of the layout and the on-screen bounding box. */
  width: number;
  height: number;
}

export function measureNode(node: HTMLElement): SnapshotSize {
  const rect = node.getBoundingClientRect();
  const layoutWidth = node.offsetWidth;
  const layoutHeight = node.offsetHeight;
  return {
    layoutWidth,
    layoutHeight,
    width: Math.max(layoutWidth, rect.width),
    height: Math.max(layoutHeight, rect.height),
  };
}

function transformOrigin(node: HTMLElement, size: SnapshotSize): [number, number] {
  const parts = getComputedStyle(node).transformOrigin.split(/\s+/).map((p) => Number.parseFloat(p));
  const x = Number.isFinite(parts[0]) ? parts[0]! : size.layoutWidth / 2;
  const y = Number.isFinite(parts[1]) ? parts[1]! : size.layoutHeight / 2;
  return [x, y];
}

const keep = (node: HTMLElement) => !isPreviewOnly(node);

function hasRotation(r: Rotation3d): boolean {
  return r.rotateX !== 0 || r.rotateY !== 0 || r.rotateZ !== 0;
}

/**
 * Renders the node as a PNG data URL at `scale` output pixels per CSS pixel. `rotation` is the
 * transform the node carries; pass null for a node whose transform the renderer must leave alone
 * (a wrapper around the transformed element). `picture` is the full picture: the preview shows a
 * smaller copy of it, and the snapshot draws the picture itself in its place. Rejects on any failure.
 */
export function renderSnapshot(
  node: HTMLElement,
  rotation: Rotation3d | null,
  scale: number,
  picture?: string,
): Promise<string> {
  return withFullPicture(node, picture, () => drawSnapshot(node, rotation, scale));
}

async function drawSnapshot(node: HTMLElement, rotation: Rotation3d | null, scale: number): Promise<string> {
  const size = measureNode(node);
  const lib = await loadLibrary();
  if (!rotation || !hasRotation(rotation)) {
    return lib.toPng(node, { cacheBust: true, width: size.width, height: size.height, pixelRatio: scale, filter: keep });
  }

  const [ox, oy] = transformOrigin(node, size);
  const flat = await lib.toCanvas(node, {
    cacheBust: true,
    width: size.layoutWidth,
    height: size.layoutHeight,
    pixelRatio: scale,
    style: flatContentOverride(),
    filter: keep,
  });
  // The library may shrink a canvas that is too big for the web view: read the scale it used.
  const sourceScaleX = flat.width / size.layoutWidth;
  const sourceScaleY = flat.height / size.layoutHeight;
  const plan = planWarp(
    previewTransform(rotation, ox, oy),
    size.layoutWidth,
    size.layoutHeight,
    sourceScaleX,
    sourceScaleY,
    size.width,
    size.height,
    scale,
  );
  if (!plan) throw new Error("the rotated node cannot be drawn");
  const flatCtx = flat.getContext("2d");
  if (!flatCtx) throw new Error("2D canvas context unavailable");
  const src = flatCtx.getImageData(0, 0, flat.width, flat.height);
  flat.width = 0;
  flat.height = 0;
  const out = createCanvas(Math.round(size.width * scale), Math.round(size.height * scale));
  const pixels = out.ctx.createImageData(out.canvas.width, out.canvas.height);
  warpPixels(src, pixels, plan.inverse);
  out.ctx.putImageData(pixels, 0, 0);
  const url = out.canvas.toDataURL("image/png");
  out.canvas.width = 0;
  out.canvas.height = 0;
  return url;
}
