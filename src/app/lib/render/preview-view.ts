// The preview's view transform: fit on load, wheel zoom about the pointer, pan. Pure arithmetic on
// CSS pixels of the preview area; the component writes the results straight onto its elements.

import type { ViewTransform } from "./preview-css";

export const minZoom = 0.05;
export const maxZoom = 20;

export const initialView: Readonly<ViewTransform> = { x: 0, y: 0, scale: 1 };

/** A box in the transform layer's own CSS pixels, before the view transform. */
export interface LayerBox {
  x: number;
  y: number;
  width: number;
  height: number;
}

/**
 * The box the fit centres: the picture as laid out in the layer; where it has no layout size (no
 * layout engine), its natural size at the layer's origin. null for a picture without a natural
 * size: it is never fitted and stays invisible.
 */
export function fitBox(naturalWidth: number, naturalHeight: number, laidOut: LayerBox | null): LayerBox | null {
  if (!(naturalWidth > 0) || !(naturalHeight > 0)) return null;
  if (laidOut && laidOut.width > 0 && laidOut.height > 0) return laidOut;
  return { x: 0, y: 0, width: naturalWidth, height: naturalHeight };
}

/**
 * The view that shows the whole picture centred in the area, never enlarged; null without a box.
 * The picture is measured as laid out: a picture wider than the area is already laid out no wider
 * than the area, and counting its natural size instead would shrink it a second time (a screen
 * capture ended up a fraction of the area, off to one side); the box's own place in the layer (the
 * layer centres its content) is taken out, so that the picture, not its box, is centred.
 */
export function fitView(areaWidth: number, areaHeight: number, box: LayerBox | null): ViewTransform | null {
  if (!box || !(box.width > 0) || !(box.height > 0)) return null;
  const scale = Math.min(areaWidth / box.width, areaHeight / box.height, 1);
  return {
    x: (areaWidth - box.width * scale) / 2 - box.x * scale,
    y: (areaHeight - box.height * scale) / 2 - box.y * scale,
    scale,
  };
}

/**
 * One wheel step at (mx, my) relative to the area: out by 0.9 for a positive vertical delta, in by
 * 1.1 otherwise (a sideways wheel zooms in), clamped to 0.05 … 20; the point under the pointer stays.
 */
export function zoomView(v: ViewTransform, mx: number, my: number, deltaY: number): ViewTransform {
  const wanted = deltaY > 0 ? v.scale * 0.9 : v.scale * 1.1;
  const scale = Math.min(maxZoom, Math.max(minZoom, wanted));
  const c = scale / v.scale;
  return { x: mx - c * (mx - v.x), y: my - c * (my - v.y), scale };
}

export interface PanAnchor {
  x: number;
  y: number;
}

/** Where the pointer holds the content when a pan starts. */
export function panAnchor(v: ViewTransform, pointerX: number, pointerY: number): PanAnchor {
  return { x: pointerX - v.x, y: pointerY - v.y };
}

export function panView(v: ViewTransform, anchor: PanAnchor, pointerX: number, pointerY: number): ViewTransform {
  return { x: pointerX - anchor.x, y: pointerY - anchor.y, scale: v.scale };
}
