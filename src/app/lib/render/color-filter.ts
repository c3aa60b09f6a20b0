// brightness(B%) contrast(C%) saturate(S%) done by hand, for canvases that ignore `ctx.filter`.
// These are the colour matrices of the Filter Effects functions, applied one after the other to
// unpremultiplied sRGB values, each result clamped to [0, 1] as a filter primitive does, so the
// pixels match those of a canvas that applies the filter itself (within rounding).

/** The saturate() matrix for s = S/100, rows R, G, B. */
export function saturateMatrix(s: number): number[] {
  return [
    0.213 + 0.787 * s,
    0.715 - 0.715 * s,
    0.072 - 0.072 * s,
    0.213 - 0.213 * s,
    0.715 + 0.285 * s,
    0.072 - 0.072 * s,
    0.213 - 0.213 * s,
    0.715 - 0.715 * s,
    0.072 + 0.928 * s,
  ];
}

function clamp01(v: number): number {
  return v < 0 ? 0 : v > 1 ? 1 : v;
}

/** brightness then contrast of one channel value in [0, 1]. */
export function brightnessContrast(v: number, brightness: number, contrast: number): number {
  const b = clamp01(v * (brightness / 100));
  const c = contrast / 100;
  return clamp01(b * c - 0.5 * c + 0.5);
}

/** The three filters on one unpremultiplied colour, channels in [0, 255]; results unrounded. */
export function filterColor(
  rgb: readonly [number, number, number],
  brightness: number,
  contrast: number,
  saturation: number,
): [number, number, number] {
  const [r, g, b] = rgb.map((v) => brightnessContrast(v / 255, brightness, contrast)) as [
    number,
    number,
    number,
  ];
  const m = saturateMatrix(saturation / 100);
  return [
    clamp01(m[0]! * r + m[1]! * g + m[2]! * b) * 255,
    clamp01(m[3]! * r + m[4]! * g + m[5]! * b) * 255,
    clamp01(m[6]! * r + m[7]! * g + m[8]! * b) * 255,
  ];
}

/**
 * Applies the three filters in place to RGBA pixels as getImageData gives them (unpremultiplied).
 * Fully transparent pixels are left alone.
 */
export function filterPixels(
  data: Uint8ClampedArray,
  brightness: number,
  contrast: number,
  saturation: number,
): void {
  // Brightness and contrast act on each channel alone: one table of 256 entries covers them.
  const bc = new Float64Array(256);
  for (let v = 0; v < 256; v++) bc[v] = brightnessContrast(v / 255, brightness, contrast);
  const n = data.length;

  if (saturation === 100) {
    const lut = new Uint8ClampedArray(256);
    for (let v = 0; v < 256; v++) lut[v] = bc[v]! * 255;
    for (let i = 0; i < n; i += 4) {
      if (data[i + 3] === 0) continue;
      data[i] = lut[data[i]!]!;
      data[i + 1] = lut[data[i + 1]!]!;
      data[i + 2] = lut[data[i + 2]!]!;
    }
    return;
  }

  // Saturate mixes the channels: one table per matrix entry, already scaled to [0, 255]. The
  // clamped array does the final clamping and rounding on assignment.
  const m = saturateMatrix(saturation / 100);
  const t = m.map((coefficient) => {
    const table = new Float64Array(256);
    for (let v = 0; v < 256; v++) table[v] = coefficient * bc[v]! * 255;
    return table;
  });
  const [t0, t1, t2, t3, t4, t5, t6, t7, t8] = t as [
    Float64Array,
    Float64Array,
    Float64Array,
    Float64Array,
    Float64Array,
    Float64Array,
    Float64Array,
    Float64Array,
    Float64Array,
  ];
  for (let i = 0; i < n; i += 4) {
    if (data[i + 3] === 0) continue;
    const r = data[i]!;
    const g = data[i + 1]!;
    const b = data[i + 2]!;
    data[i] = t0[r]! + t1[g]! + t2[b]!;
    data[i + 1] = t3[r]! + t4[g]! + t5[b]!;
    data[i + 2] = t6[r]! + t7[g]! + t8[b]!;
  }
}
