// The preview's view transform: fit on load, wheel zoom about the pointer, pan. Pure arithmetic on
// CSS pixels of the preview area; the component writes the results straight onto its elements.

import type { ViewTransform } from "./preview-css";

export const minZoom = 0.05;
export const maxZoom = 20;

export const initialView: Readonly<ViewTransform> = { x: 0, y: 0, scale: 1 };

/**
 * The view that shows the whole picture centred in the area, never enlarged; null for a picture
 * without a size (it is never fitted and stays invisible). Counts the picture's natural size only.
 */
export function fitView(areaWidth: number, areaHeight: number, width: number, height: number): ViewTransform | null {
  if (!(width > 0) || !(height > 0)) return null;
  const scale = Math.min(areaWidth / width, areaHeight / height, 1);
  return { x: (areaWidth - width * scale) / 2, y: (areaHeight - height * scale) / 2, scale };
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
