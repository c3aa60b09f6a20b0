// The canvas renderer: draws one edit of a picture in one pass on one canvas, a plane rotation
// included, and encodes it once as PNG.

import type { EditParams } from "../edit/params";
import { canvasFilterWorks } from "./capabilities";
import { filterPixels } from "./color-filter";
import { boxFill, filterText, isIdentityFilter, shadowOf, stopOffset } from "../edit/rules";
import { boxLayout, planeRotation, type BoxLayout, type PlaneRotation } from "./geometry";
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
 * Where box coordinates land on the output canvas: scaled, and for a plane rotation turned about
 * the centre of the rotated canvas, as drawing the box on a canvas of its own and that canvas
 * rotated onto a second one would put them. The edit is drawn through this transform in one pass
 * on one canvas (a picture resampled once, not twice).
 */
export function boxFrame(box: BoxLayout, rotation: PlaneRotation | null): Frame {
  const s = box.scale;
  if (!rotation) return [s, 0, 0, s, 0, 0];
  const cos = Math.cos(rotation.radians);
  const sin = Math.sin(rotation.radians);
  const a = s * cos;
  const b = s * sin;
  const c = -s * sin;
  const d = s * cos;
  const cx = box.width / 2;
  const cy = box.height / 2;
  return [a, b, c, d, rotation.canvasWidth / 2 - (a * cx + c * cy), rotation.canvasHeight / 2 - (b * cx + d * cy)];
}

/** A 2D transform [a, b, c, d, e, f] as setTransform takes it. */
export type Frame = [number, number, number, number, number, number];

/**
 * The box's shadow as CSS draws a box shadow: outside the box only, so that without a background
 * the box keeps no colour of its own. On a canvas of the box's size that leaves the four corners
 * outside the rounded outline (with square corners nothing shows). A canvas casts no shadow from
 * a transparent fill, so each corner's piece of the outline is filled opaque far off the canvas,
 * the shadow offset bringing its shadow back, clipped to that corner; the inside of the box is
 * then cut out again. Blurring only the corners, rather than a shadow as big as the box, keeps
 * this cheap on big pictures; beyond three blur radii a Gaussian blur adds nothing.
 */
function drawShadow(ctx: CanvasRenderingContext2D, box: BoxLayout, o: RenderOptions, frame: Frame): void {
  const shadow = shadowOf(o.shadow);
  const r = Math.min(o.roundedCorner, box.width / 2, box.height / 2);
  if (!shadow || !(r > 0)) return;
  const [a, b, c, d] = frame;
  const unit = Math.hypot(a, b); // output pixels per box pixel
  // Offsets and blur are in canvas pixels, untouched by the transform: give them the box's scale
  // and turn the offset with the box.
  const away = box.width + box.height + 4 * shadow.blur + 16;
  const offsetX = -a * away + c * shadow.offsetY;
  const offsetY = -b * away + d * shadow.offsetY;
  const reach = r + 3 * shadow.blur + shadow.offsetY;
  for (const [onRight, onBottom] of [
    [false, false],
    [true, false],
    [false, true],
    [true, true],
  ]) {
    const x = onRight ? box.width - r : 0;
    const y = onBottom ? box.height - r : 0;
    // the outline near this corner: the box rectangle cut down to the corner's neighbourhood
    const left = onRight ? Math.max(0, box.width - reach) : 0;
    const top = onBottom ? Math.max(0, box.height - reach) : 0;
    const right = onRight ? box.width : Math.min(box.width, reach);
    const bottom = onBottom ? box.height : Math.min(box.height, reach);
    ctx.save();
    ctx.beginPath();
    ctx.rect(x, y, r, r);
    ctx.clip();
    ctx.translate(away, 0);
    ctx.shadowOffsetX = offsetX;
    ctx.shadowOffsetY = offsetY;
    ctx.shadowBlur = shadow.blur * unit;
    ctx.shadowColor = `rgba(0,0,0,${shadow.alpha})`;
    ctx.fillStyle = "#000000";
    roundedRectPath(ctx, left, top, right - left, bottom - top, r);
    ctx.fill();
    ctx.restore();
  }
  ctx.save();
  ctx.globalCompositeOperation = "destination-out";
  ctx.fillStyle = "#000000";
  boxPath(ctx, box, o.roundedCorner);
  ctx.fill();
  ctx.restore();
}

function drawBackground(ctx: CanvasRenderingContext2D, box: BoxLayout, o: RenderOptions): void {
  const fill = boxFill(o.bgType, o.customColors);
  if (fill === null) return;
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
 * The picture through the three filters, at its own size: by the canvas where it applies
 * `ctx.filter`, else per pixel with the filters' colour matrices. The filtered picture is then
 * drawn like the picture itself. The filters and the resampling of that draw are both (up to
 * clamping) linear in the colours, so their order does not show beyond rounding, and a render at
 * scale 2 or 3 costs no more to filter than one at scale 1.
 */
function filteredPicture(img: CanvasImageSource, width: number, height: number, o: RenderOptions): HTMLCanvasElement {
  const native = canvasFilterWorks();
  const layer = createCanvas(width, height, { willReadFrequently: !native });
  if (native) {
    layer.ctx.filter = filterText(o.brightness, o.contrast, o.saturation);
    layer.ctx.drawImage(img, 0, 0, width, height);
    return layer.canvas;
  }
  layer.ctx.drawImage(img, 0, 0, width, height);
  const pixels = layer.ctx.getImageData(0, 0, width, height);
  filterPixels(pixels.data, o.brightness, o.contrast, o.saturation);
  layer.ctx.putImageData(pixels, 0, 0);
  return layer.canvas;
}

function drawPicture(
  ctx: CanvasRenderingContext2D,
  img: CanvasImageSource,
  pictureWidth: number,
  pictureHeight: number,
  box: BoxLayout,
  o: RenderOptions,
): void {
  const at = box.picture;
  if (isIdentityFilter(o.brightness, o.contrast, o.saturation)) {
    ctx.drawImage(img, at.x, at.y, at.width, at.height);
    return;
  }
  const filtered = filteredPicture(img, pictureWidth, pictureHeight, o);
  ctx.drawImage(filtered, at.x, at.y, at.width, at.height);
  filtered.width = 0;
  filtered.height = 0;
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

/** Draws the edit of a decoded picture on a new canvas (rotated when asked) and returns it. */
export function drawEdit(
  img: CanvasImageSource,
  pictureWidth: number,
  pictureHeight: number,
  o: RenderOptions,
): HTMLCanvasElement {
  const box = boxLayout(pictureWidth, pictureHeight, o);
  const rotation = planeRotation(o.rotateZ, box.width, box.height, box.scale);
  const width = rotation?.canvasWidth ?? box.canvasWidth;
  const height = rotation?.canvasHeight ?? box.canvasHeight;
  // A canvas kept in memory rather than on the GPU: it is drawn once and then read whole by the
  // PNG encoder, and on a software GL (a desktop without a GPU driver) a GPU canvas is several
  // times slower at both.
  const { canvas, ctx } = createCanvas(width, height, { willReadFrequently: true });
  const frame = boxFrame(box, rotation);
  ctx.setTransform(...frame);
  if (rotation) {
    // the turned box shows nothing beyond its own edges; the corners around it stay transparent
    ctx.beginPath();
    ctx.rect(0, 0, box.width, box.height);
    ctx.clip();
  }

  drawShadow(ctx, box, o, frame);
  drawBackground(ctx, box, o);
  const clipped = o.roundedCorner > 0;
  if (clipped) {
    ctx.save();
    roundedRectPath(ctx, 0, 0, box.width, box.height, o.roundedCorner);
    ctx.clip();
  }
  drawPicture(ctx, img, pictureWidth, pictureHeight, box, o);
  if (clipped) ctx.restore();
  drawBorder(ctx, box, o);
  return canvas;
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
