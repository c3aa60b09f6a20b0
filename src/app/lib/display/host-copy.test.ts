import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { CopyReply, CopyRequest } from "./display-worker";

// The bitmaps made from the host's pixels: what they were made of, and whether they were let go.
interface Made {
  width: number;
  height: number;
  first: number[];
  pixels: number[];
  close: ReturnType<typeof vi.fn>;
}
let made: Made[];

class FakeImageData {
  readonly data: Uint8ClampedArray;
  readonly width: number;
  readonly height: number;
  constructor(dataOrWidth: Uint8ClampedArray | number, width: number, height?: number) {
    if (typeof dataOrWidth === "number") {
      [this.width, this.height] = [dataOrWidth, width];
      this.data = new Uint8ClampedArray(dataOrWidth * width * 4);
    } else {
      [this.data, this.width, this.height] = [dataOrWidth, width, height ?? dataOrWidth.length / 4 / width];
    }
  }
}

// The display worker: only asked when no host copy stands in.
class FakeWorker {
  static asked: CopyRequest[] = [];
  onmessage: ((event: MessageEvent<CopyReply>) => void) | null = null;
  onerror: (() => void) | null = null;
  postMessage(request: CopyRequest) {
    FakeWorker.asked.push(request);
    this.onmessage?.({ data: { id: request.id, bitmap: null } } as MessageEvent<CopyReply>);
  }
  terminate() {}
}

beforeEach(() => {
  vi.resetModules();
  vi.useFakeTimers();
  made = [];
  FakeWorker.asked = [];
  vi.stubGlobal("ImageData", FakeImageData);
  vi.stubGlobal("Worker", FakeWorker);
  vi.stubGlobal("createImageBitmap", (data: FakeImageData) => {
    const pixels = Array.from(data.data);
    const bitmap: Made = { width: data.width, height: data.height, first: pixels.slice(0, 4), pixels, close: vi.fn() };
    made.push(bitmap);
    return Promise.resolve(bitmap);
  });
});
afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

const older = "data:image/png;base64,AAAAolderPictureEndsHERE";
const newer = "data:image/png;base64,BBBBnewerPictureEndsTHERE";

/** The copy the host sends ahead of `url`: 2 x 1 pixels, the first one's red `red`. */
function copyFor(url: string, red: number) {
  return {
    width: 2,
    height: 1,
    pictureWidth: 640,
    pictureHeight: 320,
    urlLength: url.length,
    urlEnd: url.slice(-8),
    pixels: new Uint8Array([red, 0, 0, 255, 9, 9, 9, 255]),
  };
}

async function load() {
  const hostCopy = await import("./host-copy");
  const { makeDisplayCopy } = await import("./display-copy");
  return { ...hostCopy, makeDisplayCopy };
}

describe("the host's display copy", () => {
  it("is the first copy of the picture it came ahead of, shown at the picture's own size, once", async () => {
    const { receiveDisplayCopy, claimDisplayCopy, makeDisplayCopy } = await load();
    receiveDisplayCopy(copyFor(newer, 200));
    claimDisplayCopy(newer);
    const copy = await makeDisplayCopy(newer, 1000);
    expect(copy).toMatchObject({ width: 640, height: 320, servesLimit: 4 });
    expect(copy?.bitmap).toBe(made[0]);
    // In the top-left corner of a square of its longest side, as every host copy of a window's size.
    expect(made[0]).toMatchObject({ width: 2, height: 2, first: [200, 0, 0, 255] });
    expect(made[0]!.pixels).toEqual([200, 0, 0, 255, 9, 9, 9, 255, 0, 0, 0, 0, 0, 0, 0, 0]);
    expect(FakeWorker.asked).toHaveLength(0);
    // A sharper copy later (a zoom) is made from the picture itself.
    await makeDisplayCopy(newer, 4000);
    expect(FakeWorker.asked.map((a) => a.limit)).toEqual([4000]);
  });

  it("is never shown for another picture: a newer capture, or one whose copy never came", async () => {
    const { receiveDisplayCopy, claimDisplayCopy, makeDisplayCopy } = await load();
    // The copy of the older picture, then the newer picture arrives without a copy of its own.
    receiveDisplayCopy(copyFor(older, 100));
    claimDisplayCopy(newer);
    await vi.advanceTimersByTimeAsync(0); // let go once its bitmap is made
    expect(made[0]!.close).toHaveBeenCalled();
    expect(await makeDisplayCopy(newer, 1000)).toBeNull(); // decoded instead (here: cannot be)
    expect(FakeWorker.asked.map((a) => a.dataUrl)).toEqual([newer]);

    // A copy taken by one picture is not shown for the next one, even if never used.
    receiveDisplayCopy(copyFor(older, 100));
    claimDisplayCopy(older);
    receiveDisplayCopy(copyFor(newer, 50));
    claimDisplayCopy(newer);
    await vi.advanceTimersByTimeAsync(0);
    expect(made[1]!.close).toHaveBeenCalled();
    await makeDisplayCopy(older, 1000);
    expect(FakeWorker.asked.map((a) => a.dataUrl)).toEqual([newer, older]);
    expect((await makeDisplayCopy(newer, 1000))?.bitmap).toBe(made[2]);
  });

  it("gives way to the next copy, lets go of one left unclaimed for long, and ignores broken ones", async () => {
    const { receiveDisplayCopy, claimDisplayCopy, takeDisplayCopy } = await load();
    receiveDisplayCopy(copyFor(older, 1));
    receiveDisplayCopy(copyFor(newer, 2)); // a second capture before the first picture came
    claimDisplayCopy(newer);
    await vi.advanceTimersByTimeAsync(0);
    expect(made[0]!.close).toHaveBeenCalled();
    expect(made[1]!.close).not.toHaveBeenCalled();
    // A picture taken in the background waits for its question; not for ever.
    await vi.advanceTimersByTimeAsync(60_000);
    expect(made[1]!.close).toHaveBeenCalled();
    expect(takeDisplayCopy(newer)).toBeNull();

    for (const broken of [
      { ...copyFor(newer, 3), pixels: new Uint8Array(4) },
      { ...copyFor(newer, 3), width: 0 },
      { ...copyFor(newer, 3), urlEnd: "" },
    ]) {
      receiveDisplayCopy(broken);
      claimDisplayCopy(newer);
      const taken = takeDisplayCopy(newer);
      expect(taken === null || (await taken) === null).toBe(true);
    }
    expect(made).toHaveLength(2);
  });

  it("of a tall picture fills the square's left columns", async () => {
    const { receiveDisplayCopy, claimDisplayCopy, makeDisplayCopy } = await load();
    const tall = { ...copyFor(newer, 5), width: 1, height: 2, pictureWidth: 320, pictureHeight: 640 };
    receiveDisplayCopy(tall);
    claimDisplayCopy(newer);
    expect(await makeDisplayCopy(newer, 1000)).toMatchObject({ width: 320, height: 640, servesLimit: 4 });
    expect(made[0]!.pixels).toEqual([5, 0, 0, 255, 0, 0, 0, 0, 9, 9, 9, 255, 0, 0, 0, 0]);
  });
});
