// Pure geometry of a rendered edit: the size of the box, where the picture goes in it and the
// canvas of a plane rotation. All lengths are box pixels unless named "canvas". The padding, fill,
// shadow and filter rules are the edit's own (edit/rules.ts), shared with the preview's CSS.

import { ratioOf } from "../edit/presets";
import { paddingOf } from "../edit/rules";

export interface Rect {
  x: number;
  y: number;
  width: number;
  height: number;
}

export interface BoxLayoutInput {
  bgType: string;
  padding: number;
  aspectRatio: string;
  /** Output pixels per box pixel; 1 when absent. */
  scale?: number;
}

export interface BoxLayout {
  scale: number;
  /** Padding in effect: the padding with a background, 0 without. */
  pad: number;
  ratio: number | null;
  /** Box size W × H. */
  width: number;
  height: number;
  /** Canvas size round(W·scale) × round(H·scale). */
  canvasWidth: number;
  canvasHeight: number;
  /** Where the picture is drawn, always with a positive size. */
  picture: Rect;
}

/**
 * The box grows by the padding on every side; an aspect ratio then only ever shrinks one side to
 * reach it. With a ratio the picture is fitted (never enlarged) and centred in the inner area.
 */
export function boxLayout(pictureWidth: number, pictureHeight: number, input: BoxLayoutInput): BoxLayout {
  const scale = input.scale ?? 1;
  const w = pictureWidth;
  const h = pictureHeight;
  const pad = paddingOf(input.bgType, input.padding);
  const ratio = ratioOf(input.aspectRatio);
  let W = w + 2 * pad;
  let H = h + 2 * pad;
  let picture: Rect = { x: pad, y: pad, width: w, height: h };
  if (ratio !== null) {
    if (W / H > ratio) W = H * ratio;
    else H = W / ratio;
    const innerW = W - 2 * pad;
    const innerH = H - 2 * pad;
    const k = Math.min(innerW / w, innerH / h, 1);
    const x = pad + (innerW - w * k) / 2;
    const y = pad + (innerH - h * k) / 2;
    // A side shorter than twice the padding makes k negative: the picture is then drawn at |k| of
    // its size, centred on the box (a canvas would normalise the negative rectangle the same way).
    picture = normalizeRect({ x, y, width: w * k, height: h * k });
  }
  return {
    scale,
    pad,
    ratio,
    width: W,
    height: H,
    canvasWidth: Math.round(W * scale),
    canvasHeight: Math.round(H * scale),
    picture,
  };
}

function normalizeRect(r: Rect): Rect {
  return {
    x: r.width < 0 ? r.x + r.width : r.x,
    y: r.height < 0 ? r.y + r.height : r.y,
    width: Math.abs(r.width),
    height: Math.abs(r.height),
  };
}

/** An angle in degrees brought into [0, 360). */
export function normalizeDegrees(degrees: number): number {
  return ((degrees % 360) + 360) % 360;
}

export interface PlaneRotation {
  /** The angle in [0, 360), degrees. */
  degrees: number;
  radians: number;
  /** The rotated box's bounding box, canvas pixels. */
  canvasWidth: number;
  canvasHeight: number;
}

/** The canvas of a rotation in the picture plane; null when there is nothing to rotate. */
export function planeRotation(
  rotateZ: number,
  boxWidth: number,
  boxHeight: number,
  scale = 1,
): PlaneRotation | null {
  const degrees = normalizeDegrees(rotateZ);
  if (degrees === 0) return null;
  const radians = (degrees * Math.PI) / 180;
  const c = Math.abs(Math.cos(radians));
  const s = Math.abs(Math.sin(radians));
  return {
    degrees,
    radians,
    canvasWidth: Math.round((boxWidth * c + boxHeight * s) * scale),
    canvasHeight: Math.round((boxWidth * s + boxHeight * c) * scale),
  };
}
