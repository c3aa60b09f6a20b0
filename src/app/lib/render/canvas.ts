// The canvas renderer: draws one edit of a picture in one pass on one canvas (a second canvas only
// for a rotation in the picture plane) and encodes it once as PNG.

import type { EditParams } from "../edit/params";
import { canvasFilterWorks } from "./capabilities";
import { filterPixels } from "./color-filter";
import {
  boxFill,
  boxLayout,
  filterText,
  isIdentityFilter,
  planeRotation,
  shadowStyle,
  stopOffset,
  type BoxLayout,
  type Rect,
} from "./geometry";
import { createCanvas, loadImage } from "./image";

/** What the canvas renderer reads of an edit, plus the output pixels per box pixel. */
export type RenderOptions = Pick<
  EditParams,
  | "bgType"
  | "customColors"
  | "padding"
  | "aspectRatio"
  | "borderWidth"
  | "borderColor"
  | "shadow"
  | "roundedCorner"
  | "brightness"
  | "contrast"
  | "saturation"
  | "rotateZ"
> & { scale?: number };

/** Starts a new path holding a rounded rectangle; draws nothing. The radius is clamped to fit. */
export function roundedRectPath(
  ctx: CanvasRenderingContext2D,
  x: number,
  y: number,
  w: number,
  h: number,
  r: number,
): void {
  r = Math.min(r, w / 2, h / 2);
  ctx.beginPath();
  ctx.moveTo(x + r, y);
  ctx.lineTo(x + w - r, y);
  ctx.arcTo(x + w, y, x + w, y + r, r);
  ctx.lineTo(x + w, y + h - r);
  ctx.arcTo(x + w, y + h, x + w - r, y + h, r);
  ctx.lineTo(x + r, y + h);
  ctx.arcTo(x, y + h, x, y + h - r, r);
  ctx.lineTo(x, y + r);
  ctx.arcTo(x, y, x + r, y, r);
  ctx.closePath();
}

function boxPath(ctx: CanvasRenderingContext2D, box: BoxLayout, radius: number, inset = 0): void {
  const x = inset;
  const w = box.width - 2 * inset;
  const h = box.height - 2 * inset;
  if (radius > 0) {
    roundedRectPath(ctx, x, x, w, h, radius);
  } else {
    ctx.beginPath();
    ctx.rect(x, x, w, h);
  }
}

/**
 * The box's shadow as CSS draws a box shadow: outside the box only. A canvas casts no shadow from
 * a transparent fill, so the outline is filled opaque far off the canvas with the shadow offset
 * bringing the shadow back, and the inside of the box is then cut out of it: without a background
 * the box keeps no colour of its own.
 */
function drawShadow(ctx: CanvasRenderingContext2D, box: BoxLayout, o: RenderOptions): void {
  const shadow = shadowStyle(o.shadow);
  if (!shadow) return;
  // Shadow offsets and blur are in canvas pixels, untouched by the transform: scale them so that
  // a render at scale 2 is the render at scale 1, scaled.
  const away = box.width + box.height + 4 * shadow.blur + 16;
  ctx.save();
  ctx.translate(away, 0);
  ctx.shadowOffsetX = -away * box.scale;
  ctx.shadowOffsetY = shadow.offsetY * box.scale;
  ctx.shadowBlur = shadow.blur * box.scale;
  ctx.shadowColor = shadow.color;
  ctx.fillStyle = "#000000";
  boxPath(ctx, box, o.roundedCorner);
  ctx.fill();
  ctx.restore();
  ctx.save();
  ctx.globalCompositeOperation = "destination-out";
  ctx.fillStyle = "#000000";
  boxPath(ctx, box, o.roundedCorner);
  ctx.fill();
  ctx.restore();
}

function drawBackground(ctx: CanvasRenderingContext2D, box: BoxLayout, o: RenderOptions): void {
  const fill = boxFill(o.bgType, o.customColors);
  if (fill.kind === "gradient") {
    const gradient = ctx.createLinearGradient(0, 0, box.width, box.height);
    fill.colors.forEach((color, i) => gradient.addColorStop(stopOffset(i, fill.colors.length), color));
    ctx.fillStyle = gradient;
  } else {
    ctx.fillStyle = fill.color;
  }
  boxPath(ctx, box, o.roundedCorner);
  ctx.fill();
}

/**
 * Draws the picture through the three filters where the canvas ignores `ctx.filter`: the picture
 * is drawn alone on a canvas covering its pixels, with the same transform so that it is resampled
 * exactly as a direct draw would be, filtered per pixel, and copied over pixel for pixel (the clip
 * of the main canvas still applies).
 */
function drawFilteredByHand(
  ctx: CanvasRenderingContext2D,
  img: CanvasImageSource,
  at: Rect,
  box: BoxLayout,
  o: RenderOptions,
): void {
  const s = box.scale;
  const left = Math.max(0, Math.floor(at.x * s));
  const top = Math.max(0, Math.floor(at.y * s));
  const right = Math.min(box.canvasWidth, Math.ceil((at.x + at.width) * s));
  const bottom = Math.min(box.canvasHeight, Math.ceil((at.y + at.height) * s));
  const width = right - left;
  const height = bottom - top;
  if (width <= 0 || height <= 0) return;
  const layer = createCanvas(width, height, { willReadFrequently: true });
  layer.ctx.setTransform(s, 0, 0, s, -left, -top);
  layer.ctx.drawImage(img, at.x, at.y, at.width, at.height);
  const pixels = layer.ctx.getImageData(0, 0, width, height);
  filterPixels(pixels.data, o.brightness, o.contrast, o.saturation);
  layer.ctx.putImageData(pixels, 0, 0);
  ctx.save();
  ctx.setTransform(1, 0, 0, 1, 0, 0);
  ctx.drawImage(layer.canvas, left, top);
  ctx.restore();
}

function drawPicture(
  ctx: CanvasRenderingContext2D,
  img: CanvasImageSource,
  box: BoxLayout,
  o: RenderOptions,
): void {
  const at = box.picture;
  if (isIdentityFilter(o.brightness, o.contrast, o.saturation)) {
    ctx.drawImage(img, at.x, at.y, at.width, at.height);
  } else if (canvasFilterWorks()) {
    ctx.filter = filterText(o.brightness, o.contrast, o.saturation);
    ctx.drawImage(img, at.x, at.y, at.width, at.height);
    ctx.filter = "none";
  } else {
    drawFilteredByHand(ctx, img, at, box, o);
  }
}

function drawBorder(ctx: CanvasRenderingContext2D, box: BoxLayout, o: RenderOptions): void {
  const b = o.borderWidth;
  if (!(b > 0)) return;
  ctx.strokeStyle = o.borderColor;
  ctx.lineWidth = b;
  // Inset by half the line width: the whole line lies inside the box.
  boxPath(ctx, box, o.roundedCorner, b / 2);
  ctx.stroke();
}

/** Draws the edit of a decoded picture; returns the finished canvas (rotated when asked). */
export function drawEdit(
  img: CanvasImageSource,
  pictureWidth: number,
  pictureHeight: number,
  o: RenderOptions,
): HTMLCanvasElement {
  const box = boxLayout(pictureWidth, pictureHeight, o);
  const { canvas, ctx } = createCanvas(box.canvasWidth, box.canvasHeight);
  if (box.scale !== 1) ctx.scale(box.scale, box.scale);

  drawShadow(ctx, box, o);
  if (o.bgType !== "none") drawBackground(ctx, box, o);
  const clipped = o.roundedCorner > 0;
  if (clipped) {
    ctx.save();
    roundedRectPath(ctx, 0, 0, box.width, box.height, o.roundedCorner);
    ctx.clip();
  }
  drawPicture(ctx, img, box, o);
  if (clipped) ctx.restore();
  drawBorder(ctx, box, o);

  const rotation = planeRotation(o.rotateZ, box.width, box.height, box.scale);
  if (!rotation) return canvas;
  const turned = createCanvas(rotation.canvasWidth, rotation.canvasHeight);
  turned.ctx.translate(rotation.canvasWidth / 2, rotation.canvasHeight / 2);
  turned.ctx.rotate(rotation.radians);
  turned.ctx.drawImage(canvas, (-box.width * box.scale) / 2, (-box.height * box.scale) / 2);
  // Let the first canvas's memory go at once rather than with the next collection.
  canvas.width = 0;
  canvas.height = 0;
  return turned.canvas;
}

/** Renders an edit of a picture (a data URL) as a PNG data URL; fails when it cannot be decoded. */
export async function renderEditCanvas(imageDataUrl: string, options: RenderOptions): Promise<string> {
  const img = await loadImage(imageDataUrl);
  const canvas = drawEdit(img, img.naturalWidth, img.naturalHeight, options);
  const url = canvas.toDataURL("image/png");
  canvas.width = 0;
  canvas.height = 0;
  return url;
}
