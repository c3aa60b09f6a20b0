// Geometry of the capture overlay's selection. Pointer positions are CSS pixels of the viewport;
// the native capture wants device pixels relative to the overlay window's top-left corner.

declare const cssBrand: unique symbol;
declare const deviceBrand: unique symbol;
/** A length in CSS pixels. */
export type CssPx = number & { readonly [cssBrand]: true };
/** A length in device (physical) pixels. */
export type DevicePx = number & { readonly [deviceBrand]: true };

export interface CssPoint {
  x: CssPx;
  y: CssPx;
}

export interface Rect<T extends number> {
  left: T;
  top: T;
  width: T;
  height: T;
}

/** The rectangle `capture_region` receives. */
export interface DeviceRegion {
  x: DevicePx;
  y: DevicePx;
  w: DevicePx;
  h: DevicePx;
}

export const cssPoint = (x: number, y: number): CssPoint => ({ x: x as CssPx, y: y as CssPx });

/** The rectangle spanned by two points, in whichever direction the drag went; not rounded. */
export function selectionRect(a: CssPoint, b: CssPoint): Rect<CssPx> {
  return {
    left: Math.min(a.x, b.x) as CssPx,
    top: Math.min(a.y, b.y) as CssPx,
    width: Math.abs(a.x - b.x) as CssPx,
    height: Math.abs(a.y - b.y) as CssPx,
  };
}

/** The page's device pixel ratio, with 1 when it reports none (missing, zero or nonsense). */
export function effectiveRatio(reported: number | undefined): number {
  return reported !== undefined && Number.isFinite(reported) && reported > 0 ? reported : 1;
}

/** Nearest integer, halves upward (2.5 -> 3). Math.round does exactly this, without the
 *  off-by-one that floor(v + 0.5) has just below one half. */
export function roundHalfUp(value: number): number {
  return Math.round(value);
}

export function toDeviceRegion(rect: Rect<CssPx>, ratio: number): DeviceRegion {
  const scale = (v: CssPx) => roundHalfUp(v * ratio) as DevicePx;
  return { x: scale(rect.left), y: scale(rect.top), w: scale(rect.width), h: scale(rect.height) };
}

/**
 * Only regions of 11 device pixels or more in both directions are sent; a plain click or a tiny
 * drag is not a capture.
 */
export function isCapturable(region: DeviceRegion): boolean {
  return region.w > 10 && region.h > 10;
}

/** The size label's text: unrounded CSS sizes. */
export function sizeLabel(rect: Rect<CssPx>): string {
  return `${rect.width} × ${rect.height}`;
}
