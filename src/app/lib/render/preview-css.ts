// The live preview's CSS: every style the preview derives from the edit settings, as plain texts.
// The preview component, the snapshot path and the browser tests all take their styles from here,
// so what the preview shows, what a snapshot draws and what the tests compare cannot drift apart.
// The rules themselves (padding, fill, shadow, filters) are the edit's (edit/rules.ts): the canvas
// renderer reads the same descriptions, this file only writes them as CSS.

import type { EditParams } from "../edit/params";
import { ratioOf } from "../edit/presets";
import { backgroundCss, filterText, paddingOf, shadowOf } from "../edit/rules";
import { previewPerspective, type Rotation3d } from "./projective";

/** A style as plain CSS texts under camelCase names: fits React's `style` and `element.style`. */
export type CssStyle = Record<string, string>;

/** Short decimal text for computed lengths and alphas (0.1·7 is 0.7, not 0.7000000000000001). */
export function cssNumber(value: number): string {
  const text = String(Number.parseFloat(value.toFixed(4)));
  return text === "-0" ? "0" : text;
}

/** "" (no transform at all) without a rotation; else the perspective and the three rotations in order. */
export function transform3dCss(rotateX: number, rotateY: number, rotateZ: number): string {
  if (rotateX === 0 && rotateY === 0 && rotateZ === 0) return "";
  return `perspective(${previewPerspective}px) rotateX(${rotateX}deg) rotateY(${rotateY}deg) rotateZ(${rotateZ}deg)`;
}

/** The box shadow of strength s (see `shadowOf`) as CSS. */
export function shadowCss(shadow: number): string {
  const s = shadowOf(shadow);
  if (!s) return "none";
  return `0 ${cssNumber(s.offsetY)}px ${cssNumber(s.blur)}px rgba(0,0,0,${cssNumber(s.alpha)})`;
}

export function borderCss(borderWidth: number, borderColor: string): string {
  return borderWidth > 0 ? `${borderWidth}px solid ${borderColor}` : "none";
}

/** The box's background: the background text of the edit, "none" for no background. */
export function boxBackgroundCss(bgType: string, customColors: readonly string[]): string {
  return backgroundCss(bgType, customColors) || "none";
}

export type BoxCssInput = Pick<
  EditParams,
  "bgType" | "customColors" | "padding" | "roundedCorner" | "shadow" | "borderWidth" | "borderColor"
>;

/** The styled box around the picture. */
export function boxStyle(p: BoxCssInput): CssStyle {
  return {
    overflow: "hidden",
    boxSizing: "border-box",
    background: boxBackgroundCss(p.bgType, p.customColors),
    padding: `${paddingOf(p.bgType, p.padding)}px`,
    borderRadius: `${p.roundedCorner}px`,
    boxShadow: shadowCss(p.shadow),
    border: borderCss(p.borderWidth, p.borderColor),
  };
}

/** The box group: 500 px wide at the ratio's shape, or the size of its content without a ratio. */
export function groupStyle(aspectRatio: string): CssStyle {
  const ratio = ratioOf(aspectRatio);
  return ratio === null ? { position: "relative" } : { position: "relative", width: "500px", aspectRatio: String(ratio) };
}

export type PictureCssInput = Pick<EditParams, "aspectRatio" | "brightness" | "contrast" | "saturation">;

/** The picture inside the box (its opacity follows the preview's loaded flag, not the edit). */
export function pictureStyle(p: PictureCssInput): CssStyle {
  const ratio = ratioOf(p.aspectRatio);
  const style: CssStyle = {
    display: "block",
    width: "100%",
    height: "auto",
    filter: filterText(p.brightness, p.contrast, p.saturation),
  };
  if (ratio !== null) {
    style.objectFit = "contain";
    style.maxHeight = `${500 / ratio}px`;
  }
  return style;
}

/** Transition of the content node's 3D transform. */
export const contentTransition = "transform 300ms cubic-bezier(0, 0, 0.2, 1)";

/** The content node: centres its child in the layer's width and carries the 3D transform. */
export function contentStyle(r: Rotation3d): CssStyle {
  const style: CssStyle = {
    display: "flex",
    flexDirection: "column",
    alignItems: "center",
    transformStyle: "preserve-3d",
    transition: contentTransition,
  };
  const transform = transform3dCss(r.rotateX, r.rotateY, r.rotateZ);
  // no rotation: no transform at all (not even "none" computed from an empty text)
  if (transform) style.transform = transform;
  return style;
}

/**
 * The content node as the snapshot library must draw it for the flat pass of a rotated node: no
 * transform (the renderer applies it itself, exactly) and no transition half-way.
 */
export function flatContentOverride(): CssStyle {
  return { transform: "none", transition: "none" };
}

/** Elements inside the content node that belong to the preview only (the clear button). */
export const previewOnlyAttribute = "data-preview-only";

export function isPreviewOnly(node: Node): boolean {
  return node instanceof Element && node.hasAttribute(previewOnlyAttribute);
}

/** Everything the preview draws from the settings, for one edit. */
export interface PreviewStyles {
  content: CssStyle;
  group: CssStyle;
  box: CssStyle;
  picture: CssStyle;
}

export function previewStyles(p: EditParams): PreviewStyles {
  return {
    content: contentStyle(p),
    group: groupStyle(p.aspectRatio),
    box: boxStyle(p),
    picture: pictureStyle(p),
  };
}

// ---- the backdrop and the view transform ----

export const backdropTile = 24;

export function backdropMarkColor(dark: boolean): string {
  return dark ? "rgba(161,161,170,0.15)" : "#a1a1aa";
}

/** The backdrop layer's pattern: dots, a grid of lines, or nothing. */
export function backdropStyle(canvasBg: string, dark: boolean): CssStyle {
  const k = backdropMarkColor(dark);
  if (canvasBg === "dots") {
    return { backgroundImage: `radial-gradient(circle, ${k} 1px, transparent 1px)`, backgroundSize: "24px 24px" };
  }
  if (canvasBg === "lines") {
    const line = (angle: number) =>
      `repeating-linear-gradient(${angle}deg, ${k} 0px, ${k} 1px, transparent 1px, transparent 24px)`;
    return { backgroundImage: `${line(0)}, ${line(90)}`, backgroundSize: "24px 24px" };
  }
  return { backgroundImage: "none", backgroundSize: "auto" };
}

export interface ViewTransform {
  /** Offset, CSS px of the area. */
  x: number;
  y: number;
  scale: number;
}

export function viewTransformCss(v: ViewTransform): string {
  return `translate(${v.x}px, ${v.y}px) scale(${v.scale})`;
}

/** The pattern follows the pan but keeps its tile at every zoom; the remainder keeps the sign. */
export function backdropPositionCss(v: ViewTransform): string {
  return `${cssNumber(v.x % backdropTile)}px ${cssNumber(v.y % backdropTile)}px`;
}
