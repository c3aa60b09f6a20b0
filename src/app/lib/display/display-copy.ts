// The preview's display copies: a bitmap of the picture sized for the area it is shown in, made in
// a worker. The full picture stays with the Editor for rendering, export, crop, copy and
// recognition; only the screen gets the copy.

import type { CopyReply, CopyRequest } from "./display-worker";
import { takeDisplayCopy } from "./host-copy";
import { makeCopy, type MadeCopy } from "./make-copy";
import { releaseFreedMemorySoon } from "../memory/release";

export type { MadeCopy };

/**
 * A worker that has decoded 4K pictures keeps their drawing memory while it lives: it is stopped
 * once it has been idle this long, and the next picture starts a new one. By then the picture's
 * thumbnails are made too, and what all of that freed is handed back to the system.
 */
const idleStopMs = 3000;

/**
 * A worker started ahead of a picture (the capture overlay opened) waits this long for it: a
 * user may look for the area to drag a while, and one who cancels gets its memory back.
 */
const aheadStopMs = 60_000;

/** undefined: none running (start one when asked); null: none can run here. */
let worker: Worker | null | undefined;
let idleTimer: ReturnType<typeof setTimeout> | undefined;
let nextId = 0;
const waiting = new Map<number, (reply: CopyReply) => void>();

/** Whether this web view can make and show display copies at all. */
export function displayCopiesWork(): boolean {
  return (
    typeof createImageBitmap === "function" &&
    typeof OffscreenCanvas === "function" &&
    typeof document !== "undefined" &&
    bitmapRendererWorks()
  );
}

let rendererWorks: boolean | undefined;
function bitmapRendererWorks(): boolean {
  if (rendererWorks === undefined) {
    try {
      rendererWorks = document.createElement("canvas").getContext("bitmaprenderer") !== null;
    } catch {
      rendererWorks = false;
    }
  }
  return rendererWorks;
}

function stopWhenIdle(started: Worker, afterMs = idleStopMs): void {
  clearTimeout(idleTimer);
  if (waiting.size > 0) return;
  idleTimer = setTimeout(() => {
    if (worker === started && waiting.size === 0) {
      started.terminate();
      worker = undefined;
      releaseFreedMemorySoon();
    }
  }, afterMs);
}

/**
 * Starts the worker ahead of a picture that is about to come: starting one takes some tens of
 * milliseconds, which would otherwise come before the picture's copy.
 */
export function prepareDisplayCopies(): void {
  if (!displayCopiesWork()) return;
  const helper = displayWorker();
  if (helper && waiting.size === 0) stopWhenIdle(helper, aheadStopMs);
}

function displayWorker(): Worker | null {
  if (worker !== undefined) return worker;
  worker = null;
  if (typeof Worker === "undefined") return null;
  try {
    const started = new Worker(new URL("./display-worker.ts", import.meta.url), { type: "module" });
    started.onmessage = (event: MessageEvent<CopyReply>) => {
      const done = waiting.get(event.data.id);
      waiting.delete(event.data.id);
      if (done) done(event.data);
      else if ("bitmap" in event.data) event.data.bitmap?.close();
      stopWhenIdle(started);
    };
    started.onerror = () => {
      // It could not start or died: the page makes the waiting copies and all later ones.
      worker = null;
      const stranded = [...waiting];
      waiting.clear();
      for (const [id, done] of stranded) done({ id, unsupported: true });
    };
    worker = started;
  } catch {
    worker = null;
  }
  return worker;
}

/**
 * A display copy of the picture with its longest side at most `limit`, or null when the picture
 * cannot be decoded. A captured picture's first copy is the one the host made for it (sized for
 * the main window, so it may be larger). The caller owns the bitmap: it closes it, or hands it
 * to a canvas.
 */
export async function makeDisplayCopy(dataUrl: string, limit: number): Promise<MadeCopy | null> {
  const fromHost = takeDisplayCopy(dataUrl);
  if (fromHost) {
    const made = await fromHost;
    if (made) return made;
  }
  const helper = displayWorker();
  if (helper) {
    clearTimeout(idleTimer);
    const id = ++nextId;
    const reply = await new Promise<CopyReply>((resolve) => {
      waiting.set(id, resolve);
      helper.postMessage({ id, dataUrl, limit } satisfies CopyRequest);
    });
    if (!("unsupported" in reply)) {
      return reply.bitmap ? { bitmap: reply.bitmap, width: reply.width, height: reply.height } : null;
    }
  }
  return makeCopy(dataUrl, limit);
}
