// JPEG thumbnails of the pictures kept in the lists and snapshots, remembered for the last few
// inputs: the Editor thumbnails the same picture for the current capture and the edit state.
// They are made in a worker where the web view has one, so that the page stays responsive.

import { defaultThumbnailLimit, drawThumbnail, jpegQuality, thumbnailSize } from "./thumbnail-draw";
import type { ThumbnailReply, ThumbnailRequest } from "./thumbnail-worker";

export { defaultThumbnailLimit, thumbnailSize };

const memoLimit = 8;

interface Remembered {
  limit: number;
  /**
   * The input itself, not a copy, for the newest entry only: that is the editor's picture, which
   * the page holds anyway. Older entries keep its length and fingerprint instead, so that the
   * memo does not keep seven more full-size pictures of megabytes each alive.
   */
  dataUrl: string | null;
  length: number;
  fingerprint: string | null;
  pending: Promise<string>;
}

/** Oldest first: the order of eviction. */
const memo: Remembered[] = [];

/**
 * Two differently mixed 32-bit hashes of every character: two different pictures of one length
 * practically never agree on both. A 4K picture's data URL takes 6 to 17 ms, once per picture.
 */
function fingerprintOf(text: string): string {
  let a = 0x811c9dc5 | 0;
  let b = 0x9747b28c | 0;
  for (let i = 0; i < text.length; i++) {
    const c = text.charCodeAt(i);
    a = Math.imul(a ^ c, 0x01000193);
    b = Math.imul(b ^ c, 0x5bd1e995);
    b ^= b >>> 15;
  }
  return `${(a >>> 0).toString(36)}:${(b >>> 0).toString(36)}`;
}

function findRemembered(dataUrl: string, limit: number): Remembered | undefined {
  let fingerprint: string | undefined;
  return memo.find((entry) => {
    if (entry.limit !== limit || entry.length !== dataUrl.length) return false;
    if (entry.dataUrl !== null) return entry.dataUrl === dataUrl;
    fingerprint ??= fingerprintOf(dataUrl);
    return entry.fingerprint === fingerprint;
  });
}

/** Lets go of the entry's input, keeping what tells it again. */
function forgetInput(entry: Remembered): void {
  if (entry.dataUrl === null) return;
  entry.fingerprint = fingerprintOf(entry.dataUrl);
  entry.dataUrl = null;
}

function decode(dataUrl: string): Promise<HTMLImageElement | null> {
  return new Promise((resolve) => {
    const img = new Image();
    img.onload = () => resolve(img);
    img.onerror = () => resolve(null);
    img.src = dataUrl;
  });
}

/** On the page's own thread: where no worker can draw. */
/** A picture no thumbnail can be made of: it is not kept (a record must always show a picture). */
export class UndecodablePictureError extends Error {
  constructor(reason: string) {
    super(`no thumbnail: ${reason}`);
    this.name = "UndecodablePictureError";
  }
}

async function makeThumbnailHere(dataUrl: string, limit: number): Promise<string> {
  const img = await decode(dataUrl);
  if (!img) throw new UndecodablePictureError("the picture cannot be decoded");
  const size = thumbnailSize(img.naturalWidth, img.naturalHeight, limit);
  const canvas = document.createElement("canvas");
  canvas.width = size.width;
  canvas.height = size.height;
  const ctx = canvas.getContext("2d");
  if (!ctx) throw new UndecodablePictureError("no 2D context");
  drawThumbnail(ctx, img, size);
  const url = canvas.toDataURL("image/jpeg", jpegQuality);
  canvas.width = 0;
  canvas.height = 0;
  return url;
}

type Waiting = (reply: ThumbnailReply) => void;

/** undefined: none running (start one when asked); null: none can run here. */
let worker: Worker | null | undefined;
let nextId = 0;
const waiting = new Map<number, Waiting>();

function thumbnailWorker(): Worker | null {
  if (worker !== undefined) return worker;
  worker = null;
  if (typeof Worker === "undefined" || typeof OffscreenCanvas === "undefined" || typeof createImageBitmap === "undefined") {
    return null;
  }
  try {
    const started = new Worker(new URL("./thumbnail-worker.ts", import.meta.url), { type: "module" });
    started.onmessage = (event: MessageEvent<ThumbnailReply>) => {
      const done = waiting.get(event.data.id);
      waiting.delete(event.data.id);
      done?.(event.data);
      // Idle: stop it. A worker that has decoded and drawn 4K pictures keeps hundreds of
      // megabytes of drawing memory for as long as it lives; the next picture starts a new one.
      if (waiting.size === 0 && worker === started) {
        started.terminate();
        worker = undefined;
      }
    };
    started.onerror = () => {
      // The worker could not start or died: the page makes the waiting and all later ones.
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

async function makeThumbnail(dataUrl: string, limit: number): Promise<string> {
  const helper = thumbnailWorker();
  if (helper) {
    const id = ++nextId;
    const reply = await new Promise<ThumbnailReply>((resolve) => {
      waiting.set(id, resolve);
      helper.postMessage({ id, dataUrl, limit } satisfies ThumbnailRequest);
    });
    if (!("unsupported" in reply)) {
      if (reply.url === null) throw new UndecodablePictureError("the picture cannot be decoded");
      return reply.url;
    }
  }
  return makeThumbnailHere(dataUrl, limit);
}

/**
 * A JPEG data URL (quality 0.85) of the picture with its longer side at most `limit`; rejects with
 * `UndecodablePictureError` when it cannot be decoded or drawn, never handing back the input (a
 * list would then hold data that is no picture, at full size). Calls for the same input share one
 * decoding; a failed one is forgotten, so a later call tries again.
 */
export function downscaleToJpeg(dataUrl: string, limit = defaultThumbnailLimit): Promise<string> {
  const known = findRemembered(dataUrl, limit);
  if (known) return known.pending;
  const pending = makeThumbnail(dataUrl, limit);
  const newest = memo.at(-1);
  if (newest) forgetInput(newest);
  const entry: Remembered = { limit, dataUrl, length: dataUrl.length, fingerprint: null, pending };
  pending.catch(() => {
    const at = memo.indexOf(entry);
    if (at >= 0) memo.splice(at, 1);
  });
  memo.push(entry);
  if (memo.length > memoLimit) memo.shift();
  return pending;
}

/**
 * A JPEG of the picture with its longer side at most `limit`, made apart from the memo (the
 * gallery's tiles would push the editor's pictures out of it); null when it cannot be made.
 */
export function thumbnailWithoutMemo(dataUrl: string, limit: number): Promise<string | null> {
  return makeThumbnail(dataUrl, limit).then(
    (url) => (url === dataUrl ? null : url),
    () => null,
  );
}
