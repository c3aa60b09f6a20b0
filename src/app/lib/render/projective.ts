// The preview's 3D transform as a plane-to-plane projective map, and a warp of pixels through it.
// DOM snapshots draw an element flat, without its perspective; the snapshot path draws the element
// untransformed and then moves every pixel where the preview's transform puts it.

/** 4 × 4 matrix, row-major, acting on column vectors (x, y, z, 1). */
export type Mat4 = number[];
/** 3 × 3 matrix, row-major. */
export type Mat3 = number[];

export interface Rotation3d {
  rotateX: number;
  rotateY: number;
  rotateZ: number;
}

/** Distance of the viewer in the preview's "perspective(900px)". */
export const previewPerspective = 900;

export function multiply4(a: Mat4, b: Mat4): Mat4 {
  const out = new Array<number>(16).fill(0);
  for (let r = 0; r < 4; r++) {
    for (let c = 0; c < 4; c++) {
      let sum = 0;
      for (let k = 0; k < 4; k++) sum += a[r * 4 + k]! * b[k * 4 + c]!;
      out[r * 4 + c] = sum;
    }
  }
  return out;
}

function rad(degrees: number): number {
  return (degrees * Math.PI) / 180;
}

export function translate3d(x: number, y: number, z = 0): Mat4 {
  return [1, 0, 0, x, 0, 1, 0, y, 0, 0, 1, z, 0, 0, 0, 1];
}

export function perspective(d: number): Mat4 {
  return [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -1 / d, 1];
}

export function rotateX(degrees: number): Mat4 {
  const c = Math.cos(rad(degrees));
  const s = Math.sin(rad(degrees));
  return [1, 0, 0, 0, 0, c, -s, 0, 0, s, c, 0, 0, 0, 0, 1];
}

export function rotateY(degrees: number): Mat4 {
  const c = Math.cos(rad(degrees));
  const s = Math.sin(rad(degrees));
  return [c, 0, s, 0, 0, 1, 0, 0, -s, 0, c, 0, 0, 0, 0, 1];
}

export function rotateZ(degrees: number): Mat4 {
  const c = Math.cos(rad(degrees));
  const s = Math.sin(rad(degrees));
  return [c, -s, 0, 0, s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1];
}

/**
 * The preview's transform "perspective(900px) rotateX() rotateY() rotateZ()" about the transform
 * origin (ox, oy), in the element's own CSS pixels.
 */
export function previewTransform(r: Rotation3d, originX: number, originY: number): Mat4 {
  let m = translate3d(originX, originY);
  m = multiply4(m, perspective(previewPerspective));
  m = multiply4(m, rotateX(r.rotateX));
  m = multiply4(m, rotateY(r.rotateY));
  m = multiply4(m, rotateZ(r.rotateZ));
  return multiply4(m, translate3d(-originX, -originY));
}

/** The map of the element's plane (z = 0) to the screen: rows x, y, w of the 4 × 4 without z. */
export function planeHomography(m: Mat4): Mat3 {
  return [m[0]!, m[1]!, m[3]!, m[4]!, m[5]!, m[7]!, m[12]!, m[13]!, m[15]!];
}

export function multiply3(a: Mat3, b: Mat3): Mat3 {
  const out = new Array<number>(9).fill(0);
  for (let r = 0; r < 3; r++) {
    for (let c = 0; c < 3; c++) {
      let sum = 0;
      for (let k = 0; k < 3; k++) sum += a[r * 3 + k]! * b[k * 3 + c]!;
      out[r * 3 + c] = sum;
    }
  }
  return out;
}

/** Inverse of a 3 × 3 matrix; null when it is singular (the plane is seen edge-on). */
export function invert3(m: Mat3): Mat3 | null {
  const [a, b, c, d, e, f, g, h, i] = m as [number, number, number, number, number, number, number, number, number];
  const A = e * i - f * h;
  const B = -(d * i - f * g);
  const C = d * h - e * g;
  const det = a * A + b * B + c * C;
  if (!Number.isFinite(det) || Math.abs(det) < 1e-12) return null;
  const k = 1 / det;
  return [
    A * k,
    -(b * i - c * h) * k,
    (b * f - c * e) * k,
    B * k,
    (a * i - c * g) * k,
    -(a * f - c * d) * k,
    C * k,
    -(a * h - b * g) * k,
    (a * e - b * d) * k,
  ];
}

/** Maps a point; null when it lies behind the viewer. */
export function project(h: Mat3, x: number, y: number): [number, number] | null {
  const w = h[6]! * x + h[7]! * y + h[8]!;
  if (!(w > 1e-9)) return null;
  return [(h[0]! * x + h[1]! * y + h[2]!) / w, (h[3]! * x + h[4]! * y + h[5]!) / w];
}

export interface Bounds {
  left: number;
  top: number;
  right: number;
  bottom: number;
}

/** Bounding box of the projected rectangle (0, 0)–(w, h); null when a corner is behind the viewer. */
export function projectedBounds(h: Mat3, width: number, height: number): Bounds | null {
  const corners = [
    project(h, 0, 0),
    project(h, width, 0),
    project(h, width, height),
    project(h, 0, height),
  ];
  if (corners.some((p) => p === null)) return null;
  const xs = corners.map((p) => p![0]);
  const ys = corners.map((p) => p![1]);
  return {
    left: Math.min(...xs),
    top: Math.min(...ys),
    right: Math.max(...xs),
    bottom: Math.max(...ys),
  };
}

export interface WarpPlan {
  /** Maps an output pixel position to a source pixel position (homogeneous). */
  inverse: Mat3;
}

/**
 * Plans the warp of a flat picture of the element (sourceScaleX/Y source pixels per CSS pixel) into
 * an output of outWidth × outHeight CSS pixels at outScale pixels per CSS pixel, the projected
 * element centred in it. Null when the transform cannot be drawn (edge-on or behind the viewer).
 */
export function planWarp(
  transform: Mat4,
  elementWidth: number,
  elementHeight: number,
  sourceScaleX: number,
  sourceScaleY: number,
  outWidth: number,
  outHeight: number,
  outScale: number,
): WarpPlan | null {
  const h = planeHomography(transform);
  const bounds = projectedBounds(h, elementWidth, elementHeight);
  if (!bounds) return null;
  const dx = (outWidth - (bounds.right - bounds.left)) / 2 - bounds.left;
  const dy = (outHeight - (bounds.bottom - bounds.top)) / 2 - bounds.top;
  // source pixels -> element px -> screen px -> output px
  const fromSource: Mat3 = [1 / sourceScaleX, 0, 0, 0, 1 / sourceScaleY, 0, 0, 0, 1];
  const toOutput: Mat3 = [outScale, 0, outScale * dx, 0, outScale, outScale * dy, 0, 0, 1];
  const forward = multiply3(toOutput, multiply3(h, fromSource));
  const inverse = invert3(forward);
  return inverse ? { inverse } : null;
}

export interface Pixels {
  data: Uint8ClampedArray;
  width: number;
  height: number;
}

/**
 * Fills `out` (transparent to begin with) by sampling `src` bilinearly through the inverse map,
 * at every output pixel's centre. Colours are averaged premultiplied, so transparent neighbours
 * do not darken the edges. Points behind the viewer stay transparent.
 */
export function warpPixels(src: Pixels, out: Pixels, inverse: Mat3): void {
  const [a, b, c, d, e, f, g, h, i] = inverse as [number, number, number, number, number, number, number, number, number];
  const sd = src.data;
  const sw = src.width;
  const sh = src.height;
  const od = out.data;
  for (let y = 0; y < out.height; y++) {
    const py = y + 0.5;
    let u = a * 0.5 + b * py + c;
    let v = d * 0.5 + e * py + f;
    let t = g * 0.5 + h * py + i;
    let o = y * out.width * 4;
    for (let x = 0; x < out.width; x++, u += a, v += d, t += g, o += 4) {
      if (!(t > 0)) continue;
      const sx = u / t - 0.5;
      const sy = v / t - 0.5;
      if (!(sx > -1 && sy > -1 && sx < sw && sy < sh)) continue;
      const x0 = Math.floor(sx);
      const y0 = Math.floor(sy);
      const fx = sx - x0;
      const fy = sy - y0;
      let r = 0;
      let gg = 0;
      let bb = 0;
      let alpha = 0;
      for (let k = 0; k < 4; k++) {
        const xx = x0 + (k & 1);
        const yy = y0 + (k >> 1);
        if (xx < 0 || yy < 0 || xx >= sw || yy >= sh) continue;
        const weight = ((k & 1) === 1 ? fx : 1 - fx) * ((k >> 1) === 1 ? fy : 1 - fy);
        const p = (yy * sw + xx) * 4;
        const wa = weight * sd[p + 3]!;
        r += wa * sd[p]!;
        gg += wa * sd[p + 1]!;
        bb += wa * sd[p + 2]!;
        alpha += wa;
      }
      if (alpha <= 0) continue;
      od[o] = r / alpha;
      od[o + 1] = gg / alpha;
      od[o + 2] = bb / alpha;
      od[o + 3] = alpha;
    }
  }
}
