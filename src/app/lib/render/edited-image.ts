// The Editor's one way to a rendered picture, and the encoding of an export.

import type { EditParams } from "../edit/params";
import { renderEditCanvas, type RenderOptions } from "./canvas";
import { encodeCanvas } from "./encode";
import { createCanvas, loadImage } from "./image";
import { renderSnapshot } from "./snapshot";

/**
 * What a render needs from the Editor. `contentNode` is the preview's content node (the element
 * that carries the 3D transform and holds the device frame or the box); `wrapperNode` is the
 * Editor's element around the preview, used when the content node is missing. Both are absent
 * while the preview is not on the page (a gallery or the settings are shown).
 */
export interface EditedImageSource {
  image: string | null | undefined;
  params: EditParams;
  contentNode?: HTMLElement | null;
  wrapperNode?: HTMLElement | null;
}

export function renderOptionsOf(p: EditParams, scale = 1): RenderOptions {
  return {
    bgType: p.bgType,
    customColors: p.customColors,
    padding: p.padding,
    aspectRatio: p.aspectRatio,
    borderWidth: p.borderWidth,
    borderColor: p.borderColor,
    shadow: p.shadow,
    roundedCorner: p.roundedCorner,
    brightness: p.brightness,
    contrast: p.contrast,
    saturation: p.saturation,
    rotateZ: p.rotateZ,
    scale,
  };
}

/** A device frame or an X/Y rotation can only be rendered from the preview itself. */
export function needsSnapshot(p: Pick<EditParams, "mockupDevice" | "rotateX" | "rotateY">): boolean {
  return p.mockupDevice !== null || p.rotateX !== 0 || p.rotateY !== 0;
}

/**
 * The rendered edit as a PNG data URL at `scale`, or null. With no picture: null. A device frame or
 * an X/Y rotation renders the preview (any failure there gives null); when the preview is not on
 * the page, and for everything else, the canvas renderer draws the edit and its failure (a picture
 * that cannot be decoded) rejects.
 */
export async function renderEditedImage(source: EditedImageSource, scale = 1): Promise<string | null> {
  const { image, params } = source;
  if (!image) return null;
  if (needsSnapshot(params)) {
    const content = source.contentNode ?? null;
    const node = content ?? source.wrapperNode ?? null;
    if (node) {
      try {
        return await renderSnapshot(node, content ? params : null, scale, image);
      } catch {
        return null;
      }
    }
  }
  return renderEditCanvas(image, renderOptionsOf(params, scale));
}

export type ExportFormat = "png" | "jpeg" | "webp";

export interface ExportOptions {
  format: ExportFormat;
  /** 1, 2 or 3. */
  scale: number;
  /** 10 … 100; read for JPEG and WebP only. */
  quality: number;
  /** The file name without extension. */
  title: string;
}

/** Hands a finished export on: saving into the capture folder or downloading it. */
export type DeliverExport = (dataUrl: string, fileName: string) => Promise<void> | void;

export function exportExtension(format: ExportFormat): string {
  return format === "jpeg" ? "jpg" : format;
}

/**
 * Re-encodes a rendered PNG as JPEG or WebP at quality 0 … 1. JPEG has no alpha: transparent areas
 * come out black, as a canvas composes them onto opaque black; the black is painted first so that
 * every engine gives the same pixels.
 */
export async function reencode(pngDataUrl: string, format: "jpeg" | "webp", quality: number): Promise<string> {
  const img = await loadImage(pngDataUrl);
  const { canvas, ctx } = createCanvas(img.naturalWidth, img.naturalHeight);
  if (format === "jpeg") {
    ctx.fillStyle = "#000000";
    ctx.fillRect(0, 0, canvas.width, canvas.height);
  }
  ctx.drawImage(img, 0, 0);
  const url = await encodeCanvas(canvas, format === "jpeg" ? "image/jpeg" : "image/webp", quality);
  canvas.width = 0;
  canvas.height = 0;
  return url;
}

/**
 * Renders and encodes an export and hands it to `deliver` with its file name. Does nothing without
 * a picture or when the render gives nothing; rejects when the rendered picture cannot be decoded
 * for re-encoding.
 */
export async function exportEditedImage(
  source: EditedImageSource,
  options: ExportOptions,
  deliver: DeliverExport,
): Promise<void> {
  if (!source.image) return;
  const rendered = await renderEditedImage(source, options.scale);
  if (!rendered) return;
  const dataUrl =
    options.format === "png" ? rendered : await reencode(rendered, options.format, options.quality / 100);
  await deliver(dataUrl, `${options.title}.${exportExtension(options.format)}`);
}
