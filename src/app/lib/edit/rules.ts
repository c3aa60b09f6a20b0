// The edit's drawing rules, each written once: the padding in effect, the box's fill, its shadow
// and the picture's filters. The preview's CSS (render/preview-css.ts) and the canvas renderer
// (render/geometry.ts, render/canvas.ts) both read these descriptions and only put them into
// their own form, so what the preview shows and what an export draws cannot drift apart.

import { defaultCustomColors } from "./params";
import { backgroundPresets } from "./presets";

/** The padding in effect: the padding with a background, none without. */
export function paddingOf(bgType: string, padding: number): number {
  return bgType !== "none" ? padding : 0;
}

/** How the box is filled: a gradient from its top-left to its bottom-right corner, or one colour. */
export type BoxFill = { kind: "gradient"; colors: readonly string[] } | { kind: "solid"; color: string };

/**
 * The box's fill, or null for none: "none", an id not in the table, or custom colours that are all
 * empty. A preset is its gradient; custom colours (the "custom" preset's when none are given)
 * without the empty entries are one plain colour, or a gradient of two or three.
 */
export function boxFill(bgType: string, customColors?: readonly string[]): BoxFill | null {
  if (bgType === "none") return null;
  if (bgType === "custom") {
    // Stored settings are used as they are, so an entry may be anything: keep only real colour texts.
    const colors = (customColors ?? defaultCustomColors).filter((c): c is string => typeof c === "string" && c !== "");
    if (colors.length === 0) return null;
    return colors.length === 1 ? { kind: "solid", color: colors[0]! } : { kind: "gradient", colors };
  }
  const preset = backgroundPresets.find((p) => p.id === bgType);
  if (!preset || preset.colors.length === 0) return null;
  return { kind: "gradient", colors: preset.colors };
}

/** The fill as a CSS background text; "" for none. */
export function fillCss(fill: BoxFill | null): string {
  if (fill === null) return "";
  return fill.kind === "solid" ? fill.color : `linear-gradient(135deg, ${fill.colors.join(", ")})`;
}

/**
 * The CSS background of the box; "" for no background. Used by the preview, the preset tiles
 * (with a preset id alone) and, through `boxFill`, by the canvas.
 */
export function backgroundCss(bgType: string, customColors?: readonly string[]): string {
  return fillCss(boxFill(bgType, customColors));
}

/** Position of colour stop i of n along the gradient. */
export function stopOffset(i: number, n: number): number {
  return i / Math.max(n - 1, 1);
}

/** A box shadow: straight down, blurred, black at an opacity. Lengths are box pixels. */
export interface BoxShadow {
  offsetY: number;
  blur: number;
  /** The opacity of its black, 0 … 1. */
  alpha: number;
}

/** Shadow of strength s: 0.1·s px down, blur 0.3·s px, black at opacity 0.003·s; none for 0. */
export function shadowOf(shadow: number): BoxShadow | null {
  if (!(shadow > 0)) return null;
  return { offsetY: 0.1 * shadow, blur: 0.3 * shadow, alpha: 0.003 * shadow };
}

/** The three picture filters in order, as both CSS and a canvas's `filter` take them. */
export function filterText(brightness: number, contrast: number, saturation: number): string {
  return `brightness(${brightness}%) contrast(${contrast}%) saturate(${saturation}%)`;
}

/** True when the three filters leave every pixel as it is. */
export function isIdentityFilter(brightness: number, contrast: number, saturation: number): boolean {
  return brightness === 100 && contrast === 100 && saturation === 100;
}
