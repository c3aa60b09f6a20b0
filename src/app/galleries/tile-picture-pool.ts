// Picture elements for the gallery tiles, made before a gallery opens.
//
// Giving an img a tile's picture costs WebKit 0.5 to 1 ms: it parses the 20-30 KB data URL, and
// again when it starts the load. For a gallery of thirty that was 20-40 ms inside the click that
// opens it, ahead of the gallery's first frame. An element made earlier, while the page is idle,
// has its URL parsed and its picture loaded, and moving it into a tile costs next to nothing.
// Each element is kept while its picture is on some record, so a gallery opened again finds it.

import { runWhenIdle } from "../lib/storage";

/** How a tile's picture element is made: the same attributes for a prepared one and a late one. */
export function makeTilePicture(url: string): HTMLImageElement {
  const img = document.createElement("img");
  img.alt = "capture";
  img.setAttribute("draggable", "false");
  // Decoded in the paint that first draws it: the engine decodes a picture this large apart on its
  // first paint and draws nothing until it is done, which showed it frames after its tile. It
  // loads with the element (a lazy one waited for the first layout, after the first frame).
  img.setAttribute("decoding", "sync");
  img.className = "size-full object-contain";
  img.src = url;
  return img;
}

/** Runs a piece of work later, in a task of its own. */
export type Later = (work: () => void) => void;

/** Elements made per task: about 3 ms of work, so a click meanwhile waits for little. */
const perTask = 4;

export class TilePicturePool {
  private readonly ready = new Map<string, HTMLImageElement>();
  private wanted: readonly string[] = [];
  private scheduled = false;

  constructor(
    private readonly later: Later = runWhenIdle,
    private readonly make: (url: string) => HTMLImageElement = makeTilePicture,
  ) {}

  /**
   * Keeps one element ready for each of these pictures, made a few at a time in later tasks, and
   * lets go of the elements of pictures no longer named (those on a tile now stay there).
   */
  prepare(urls: readonly string[]): void {
    this.wanted = urls;
    const keep = new Set(urls);
    for (const url of [...this.ready.keys()]) if (!keep.has(url)) this.ready.delete(url);
    this.schedule();
  }

  /** The element for a tile: the ready one when no other tile holds it, else a new one. */
  take(url: string): HTMLImageElement {
    const img = this.ready.get(url);
    return img && !img.isConnected ? img : this.make(url);
  }

  /** How many elements are ready (tests). */
  get size(): number {
    return this.ready.size;
  }

  private schedule(): void {
    if (this.scheduled || this.wanted.every((url) => this.ready.has(url))) return;
    this.scheduled = true;
    this.later(() => {
      this.scheduled = false;
      let made = 0;
      for (const url of this.wanted) {
        if (made === perTask) break;
        if (this.ready.has(url)) continue;
        this.ready.set(url, this.make(url));
        made++;
      }
      this.schedule();
    });
  }
}

let shared: TilePicturePool | null = null;

/** The page's pool. */
export function tilePicturePool(): TilePicturePool {
  shared ??= new TilePicturePool();
  return shared;
}
