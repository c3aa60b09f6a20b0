// Geometry of the crop dialog, free of React and the DOM: fitting the picture into the work
// area, dragging the selection, and the picture-pixel rectangles of the cut-out.

export interface Size {
  width: number;
  height: number;
}

export interface Point {
  x: number;
  y: number;
}

/** A rectangle; the selection is relative to the drawn picture's top left, in display pixels. */
export interface Rect extends Point, Size {}

export type DragKind = "move" | "n" | "s" | "e" | "w" | "nw" | "ne" | "sw" | "se";

/** The smallest width and height a resize leaves the selection. */
export const MIN_SELECTION = 10;

export interface CropLayout {
  display: Size;
  offset: Point;
  selection: Rect;
}

/** Fits the picture into the work area (never enlarging) and insets the selection by 5 %. */
export function layoutCrop(natural: Size, workArea: Size): CropLayout {
  const aw = workArea.width - 80;
  const ah = workArea.height - 120;
  const s = Math.min(aw / natural.width, ah / natural.height, 1);
  const width = Math.round(natural.width * s);
  const height = Math.round(natural.height * s);
  return {
    display: { width, height },
    offset: { x: Math.round((aw - width) / 2) + 40, y: Math.round((ah - height) / 2) + 60 },
    selection: insetSelection({ width, height }),
  };
}

export function insetSelection(display: Size): Rect {
  return {
    x: Math.round(0.05 * display.width),
    y: Math.round(0.05 * display.height),
    width: Math.round(0.9 * display.width),
    height: Math.round(0.9 * display.height),
  };
}

const clamp = (value: number, low: number, high: number) => Math.min(Math.max(value, low), high);

/**
 * The selection after a drag of `kind` by (dx, dy) from the selection `start`. A move stays
 * within the picture; a resize is limited only by the minimum size, so an edge may pass the
 * picture's edge.
 */
export function dragSelection(kind: DragKind, start: Rect, dx: number, dy: number, display: Size): Rect {
  if (kind === "move") {
    return {
      ...start,
      x: clamp(start.x + dx, 0, display.width - start.width),
      y: clamp(start.y + dy, 0, display.height - start.height),
    };
  }
  const next = { ...start };
  if (kind.includes("e")) next.width = Math.max(MIN_SELECTION, start.width + dx);
  if (kind.includes("w")) {
    next.width = Math.max(MIN_SELECTION, start.width - dx);
    next.x = start.x + (start.width - next.width);
  }
  if (kind.includes("s")) next.height = Math.max(MIN_SELECTION, start.height + dy);
  if (kind.includes("n")) {
    next.height = Math.max(MIN_SELECTION, start.height - dy);
    next.y = start.y + (start.height - next.height);
  }
  return next;
}

/** The selection's size in picture pixels, as the header shows it and the result measures. */
export function selectionPictureSize(selection: Rect, natural: Size, display: Size): Size {
  const sx = natural.width / display.width;
  const sy = natural.height / display.height;
  return { width: Math.round(selection.width * sx), height: Math.round(selection.height * sy) };
}

export interface CropDraw {
  /** Size of the result canvas. */
  canvas: Size;
  /** The part of the picture to copy (picture pixels), or null when the selection misses it. */
  source: Rect | null;
  /** Where that part goes on the canvas; the rest of the canvas stays transparent. */
  target: Rect | null;
}

/**
 * The rectangles for drawing the cut-out. The part of the selection outside the picture is
 * clipped here rather than left to the canvas, so every engine gives the same transparent margins.
 */
export function cropDraw(selection: Rect, natural: Size, display: Size): CropDraw {
  const sx = natural.width / display.width;
  const sy = natural.height / display.height;
  const canvas = selectionPictureSize(selection, natural, display);
  const area = { x: selection.x * sx, y: selection.y * sy, width: selection.width * sx, height: selection.height * sy };
  const left = Math.max(area.x, 0);
  const top = Math.max(area.y, 0);
  const right = Math.min(area.x + area.width, natural.width);
  const bottom = Math.min(area.y + area.height, natural.height);
  if (right <= left || bottom <= top || canvas.width <= 0 || canvas.height <= 0) {
    return { canvas, source: null, target: null };
  }
  // The area is stretched onto the canvas (they differ only by rounding).
  const kx = canvas.width / area.width;
  const ky = canvas.height / area.height;
  return {
    canvas,
    source: { x: left, y: top, width: right - left, height: bottom - top },
    target: {
      x: (left - area.x) * kx,
      y: (top - area.y) * ky,
      width: (right - left) * kx,
      height: (bottom - top) * ky,
    },
  };
}
