// What the web view's canvas really does, found out by trying it once (never by the engine's name):
// some canvases accept `ctx.filter` and draw unfiltered, and toDataURL silently falls back to PNG
// for a type it cannot encode.

let filterWorks: boolean | undefined;
const encodes = new Map<string, boolean>();

/** True when drawing through `ctx.filter` changes the pixels drawn. */
export function canvasFilterWorks(): boolean {
  if (filterWorks === undefined) filterWorks = probeFilter();
  return filterWorks;
}

function probeFilter(): boolean {
  try {
    const source = document.createElement("canvas");
    source.width = 1;
    source.height = 1;
    const sctx = source.getContext("2d");
    const target = document.createElement("canvas");
    target.width = 1;
    target.height = 1;
    const ctx = target.getContext("2d", { willReadFrequently: true });
    if (!sctx || !ctx) return false;
    sctx.fillStyle = "#ffffff";
    sctx.fillRect(0, 0, 1, 1);
    ctx.filter = "brightness(50%)";
    ctx.drawImage(source, 0, 0);
    const red = ctx.getImageData(0, 0, 1, 1).data[0]!;
    return red < 192;
  } catch {
    return false;
  }
}

/** True when canvas.toDataURL(type) really gives that type. */
export function canvasEncodes(type: string): boolean {
  let known = encodes.get(type);
  if (known === undefined) {
    try {
      const canvas = document.createElement("canvas");
      canvas.width = 1;
      canvas.height = 1;
      known = canvas.toDataURL(type).startsWith(`data:${type};`);
    } catch {
      known = false;
    }
    encodes.set(type, known);
  }
  return known;
}

/**
 * Overrides the filter probe (undefined probes again). The browser tests use it to run the
 * hand-made filter in an engine whose canvas filters natively and compare the two.
 */
export function setCanvasFilterWorks(works: boolean | undefined): void {
  filterWorks = works;
}

/** Overrides the encoding probe of one type (undefined probes again), as for the filter. */
export function setCanvasEncodes(type: string, works: boolean | undefined): void {
  if (works === undefined) encodes.delete(type);
  else encodes.set(type, works);
}

/** Forgets every probe result. */
export function resetCapabilities(): void {
  filterWorks = undefined;
  encodes.clear();
}
