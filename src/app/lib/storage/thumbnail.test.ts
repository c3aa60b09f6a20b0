import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { fakePicture, installFakeCanvas, installFakeImages, type FakeCanvasWorld, type FakeImages } from "../../../../tests/pages/unit/fakes/canvas";
import { downscaleToJpeg, thumbnailSize, UndecodablePictureError } from "./thumbnail";

let canvas: FakeCanvasWorld;
let images: FakeImages;
let unique = 0;

/** A picture no earlier test has thumbnailed. */
function picture(w: number, h: number, extra = ""): string {
  return fakePicture(w, h, `;n=${++unique}${extra}`);
}

beforeEach(() => {
  images = installFakeImages();
});

afterEach(() => {
  canvas?.restore();
  images.restore();
});

describe("thumbnailSize", () => {
  it.each<[number, number, number, [number, number]]>([
    [3840, 2160, 1920, [1920, 1080]],
    [1000, 500, 1920, [1000, 500]],
    [5000, 1, 1920, [1920, 1]],
    [1, 5000, 1920, [1, 1920]],
    [2000, 1999, 1920, [1920, 1919]],
    [3, 2, 2, [2, 1]], // 1.333 → 1
    [5, 3, 2, [2, 1]], // 1.2 → 1
    [4, 3, 2, [2, 2]], // 1.5 rounds half up
  ])("%s × %s at %s → %j", (w, h, limit, expected) => {
    const size = thumbnailSize(w, h, limit);
    expect([size.width, size.height]).toEqual(expected);
  });
});

describe("downscaleToJpeg", () => {
  it("draws the picture scaled onto black and encodes JPEG at 0.85", async () => {
    canvas = installFakeCanvas();
    const url = await downscaleToJpeg(picture(3840, 2160));
    expect(url).toBe("data:image/jpeg;fake;w=1920;h=1080;q=0.85");
    const calls = canvas.contexts[0]!.calls;
    expect(calls[0]).toMatchObject({ name: "fillRect", args: [0, 0, 1920, 1080, "#000000"] });
    expect(calls[1]!.name).toBe("drawImage");
    expect(calls[1]!.args.slice(1)).toEqual([0, 0, 1920, 1080]);
  });

  it("re-encodes a small picture at its own size; takes another limit", async () => {
    canvas = installFakeCanvas();
    expect(await downscaleToJpeg(picture(1000, 500))).toBe("data:image/jpeg;fake;w=1000;h=500;q=0.85");
    expect(await downscaleToJpeg(picture(1000, 500), 100)).toBe("data:image/jpeg;fake;w=100;h=50;q=0.85");
  });

  it("never gives the input back: a picture that cannot be decoded or drawn is refused", async () => {
    canvas = installFakeCanvas({ noContext: true });
    const bad = picture(10, 10, ";bad");
    await expect(downscaleToJpeg(bad)).rejects.toBeInstanceOf(UndecodablePictureError);
    const good = picture(10, 10);
    await expect(downscaleToJpeg(good)).rejects.toBeInstanceOf(UndecodablePictureError);
    // The failure is not remembered: once it can be drawn, the same picture gives its thumbnail.
    canvas.restore();
    canvas = installFakeCanvas();
    expect(await downscaleToJpeg(good)).toBe("data:image/jpeg;fake;w=10;h=10;q=0.85");
  });

  it("shares one decoding between calls for the same input and limit", async () => {
    canvas = installFakeCanvas();
    const p = picture(100, 100, ";delay=5");
    const before = images.decodes;
    const [a, b] = await Promise.all([downscaleToJpeg(p), downscaleToJpeg(p)]);
    expect(a).toBe(b);
    expect(images.decodes - before).toBe(1);
    await downscaleToJpeg(p, 50);
    expect(images.decodes - before).toBe(2);
  });

  it("keeps eight thumbnails: a ninth drops the first made, even if it was just used", async () => {
    canvas = installFakeCanvas();
    const pictures = Array.from({ length: 9 }, () => picture(20, 20));
    for (const p of pictures.slice(0, 8)) await downscaleToJpeg(p);
    const before = images.decodes;
    await downscaleToJpeg(pictures[0]!); // used again: served, and not made newer
    await downscaleToJpeg(pictures[1]!);
    expect(images.decodes).toBe(before);
    await downscaleToJpeg(pictures[8]!);
    await downscaleToJpeg(pictures[1]!);
    expect(images.decodes).toBe(before + 1);
    await downscaleToJpeg(pictures[0]!);
    expect(images.decodes).toBe(before + 2);
  });
});

describe("the memo's older entries, kept without their pictures", () => {
  it("tell a picture of the same length apart, and serve the same picture again", async () => {
    canvas = installFakeCanvas();
    const first = fakePicture(20, 20, `;memo-${++unique};body=aaaa`);
    const sameLength = first.replace("body=aaaa", "body=aaab");
    const firstThumbnail = await downscaleToJpeg(first);
    await downscaleToJpeg(picture(30, 30)); // the first is no longer the newest
    const before = images.decodes;
    expect(await downscaleToJpeg(sameLength)).toBe(firstThumbnail); // same size, so same fake output
    expect(images.decodes).toBe(before + 1);
    await downscaleToJpeg(`${first}`);
    expect(images.decodes).toBe(before + 1);
  });
});

describe("the thumbnail worker", () => {
  class FakeWorker {
    static started: FakeWorker[] = [];
    onmessage: ((event: MessageEvent) => void) | null = null;
    onerror: (() => void) | null = null;
    requests: { id: number; dataUrl: string; limit: number }[] = [];
    terminated = false;
    constructor() {
      FakeWorker.started.push(this);
    }
    postMessage(request: { id: number; dataUrl: string; limit: number }) {
      this.requests.push(request);
    }
    terminate() {
      this.terminated = true;
    }
    reply(index: number) {
      const { id, dataUrl } = this.requests[index]!;
      this.onmessage?.({ data: { id, url: `thumb:${dataUrl}` } } as MessageEvent);
    }
  }

  beforeEach(() => {
    FakeWorker.started = [];
    vi.resetModules();
    vi.stubGlobal("Worker", FakeWorker);
    vi.stubGlobal("OffscreenCanvas", class {});
    vi.stubGlobal("createImageBitmap", () => Promise.reject(new Error("not in the page")));
  });
  afterEach(() => {
    vi.unstubAllGlobals();
  });

  it("is stopped once nothing is left to do, and a new one makes the next picture's", async () => {
    const { downscaleToJpeg: thumbnail } = await import("./thumbnail");
    const first = thumbnail("data:image/png;base64,AAAA");
    const second = thumbnail("data:image/png;base64,BBBB");
    const [worker] = FakeWorker.started;
    expect(FakeWorker.started).toHaveLength(1);
    expect(worker!.requests.map((r) => r.dataUrl)).toEqual(["data:image/png;base64,AAAA", "data:image/png;base64,BBBB"]);
    worker!.reply(0);
    await expect(first).resolves.toBe("thumb:data:image/png;base64,AAAA");
    expect(worker!.terminated).toBe(false);
    worker!.reply(1);
    await expect(second).resolves.toBe("thumb:data:image/png;base64,BBBB");
    expect(worker!.terminated).toBe(true);

    const third = thumbnail("data:image/png;base64,CCCC");
    expect(FakeWorker.started).toHaveLength(2);
    FakeWorker.started[1]!.reply(0);
    await expect(third).resolves.toBe("thumb:data:image/png;base64,CCCC");
    expect(FakeWorker.started[1]!.terminated).toBe(true);
  });
});
