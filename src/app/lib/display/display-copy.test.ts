import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { CopyReply, CopyRequest } from "./display-worker";

// A stand-in for the display worker: it records what it is asked and answers when told.
class FakeWorker {
  static made: FakeWorker[] = [];
  onmessage: ((event: MessageEvent<CopyReply>) => void) | null = null;
  onerror: (() => void) | null = null;
  asked: CopyRequest[] = [];
  terminated = false;
  constructor() {
    FakeWorker.made.push(this);
  }
  postMessage(request: CopyRequest) {
    this.asked.push(request);
  }
  terminate() {
    this.terminated = true;
  }
  reply(reply: CopyReply) {
    this.onmessage?.({ data: reply } as MessageEvent<CopyReply>);
  }
}

function bitmap(width: number, height: number) {
  return { width, height, close: vi.fn() } as unknown as ImageBitmap;
}

let released: ReturnType<typeof vi.fn>;
beforeEach(() => {
  vi.resetModules();
  vi.useFakeTimers();
  FakeWorker.made = [];
  vi.stubGlobal("Worker", FakeWorker);
  released = vi.fn();
  vi.stubGlobal("__LUMACREST_RELEASE_MEMORY__", released);
});
afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

const picture = "data:image/png;base64,AAAA";

describe("makeDisplayCopy", () => {
  it("asks one worker for every copy, stops it once idle and hands the freed memory back", async () => {
    const { makeDisplayCopy } = await import("./display-copy");
    const first = makeDisplayCopy(picture, 2000);
    const second = makeDisplayCopy(picture, 4000);
    const [worker] = FakeWorker.made;
    expect(FakeWorker.made).toHaveLength(1);
    expect(worker!.asked.map((r) => r.limit)).toEqual([2000, 4000]);
    const copy = bitmap(2000, 1125);
    worker!.reply({ id: worker!.asked[0]!.id, bitmap: copy, width: 3840, height: 2160 });
    expect(await first).toEqual({ bitmap: copy, width: 3840, height: 2160 });
    vi.advanceTimersByTime(10_000);
    expect(worker!.terminated).toBe(false); // the second copy is still being made
    worker!.reply({ id: worker!.asked[1]!.id, bitmap: null });
    expect(await second).toBeNull();
    expect(released).not.toHaveBeenCalled();
    vi.advanceTimersByTime(3000);
    expect(worker!.terminated).toBe(true);
    vi.advanceTimersByTime(1000);
    expect(released).toHaveBeenCalledTimes(1);

    void makeDisplayCopy(picture, 2000);
    expect(FakeWorker.made).toHaveLength(2);
  });

  it("closes a copy nobody waits for", async () => {
    const { makeDisplayCopy } = await import("./display-copy");
    void makeDisplayCopy(picture, 2000);
    const [worker] = FakeWorker.made;
    const stray = bitmap(10, 10);
    worker!.reply({ id: 999, bitmap: stray, width: 10, height: 10 });
    expect(stray.close).toHaveBeenCalled();
  });

  it("makes the copy on the page when the worker dies, for the waiting copy and the later ones", async () => {
    const made = vi.fn(async () => null);
    vi.doMock("./make-copy", () => ({ makeCopy: made }));
    const { makeDisplayCopy } = await import("./display-copy");
    const waiting = makeDisplayCopy(picture, 2000);
    FakeWorker.made[0]!.onerror?.();
    expect(await waiting).toBeNull();
    await makeDisplayCopy(picture, 1000);
    expect(made.mock.calls).toEqual([
      [picture, 2000],
      [picture, 1000],
    ]);
    expect(FakeWorker.made).toHaveLength(1);
    vi.doUnmock("./make-copy");
  });
});

describe("prepareDisplayCopies", () => {
  it("starts the worker ahead of the picture, which then reuses it; unused, it stops a minute later", async () => {
    vi.stubGlobal("createImageBitmap", vi.fn());
    vi.stubGlobal("OffscreenCanvas", class {});
    vi.spyOn(HTMLCanvasElement.prototype, "getContext").mockReturnValue({} as RenderingContext);
    const { makeDisplayCopy, prepareDisplayCopies } = await import("./display-copy");
    prepareDisplayCopies();
    expect(FakeWorker.made).toHaveLength(1);
    vi.advanceTimersByTime(30_000); // the user still drags
    void makeDisplayCopy(picture, 2000);
    expect(FakeWorker.made).toHaveLength(1);
    const [worker] = FakeWorker.made;
    worker!.reply({ id: worker!.asked[0]!.id, bitmap: null });
    await vi.advanceTimersByTimeAsync(3000);
    expect(worker!.terminated).toBe(true);

    prepareDisplayCopies(); // and a capture that is cancelled
    const ahead = FakeWorker.made[1]!;
    vi.advanceTimersByTime(59_999);
    expect(ahead.terminated).toBe(false);
    vi.advanceTimersByTime(1);
    expect(ahead.terminated).toBe(true);
    vi.restoreAllMocks();
  });
});
