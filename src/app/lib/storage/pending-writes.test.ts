import { afterEach, describe, expect, it, vi } from "vitest";
import { flushPendingWrites, onFlush, trackWrite } from "./pending-writes";

function deferred() {
  let resolve!: () => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<void>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

/** Whether the promise has settled after the pending callbacks ran. */
async function settled(promise: Promise<unknown>): Promise<boolean> {
  let done = false;
  void promise.then(
    () => (done = true),
    () => (done = true),
  );
  await vi.advanceTimersByTimeAsync(0);
  return done;
}

afterEach(() => vi.useRealTimers());

describe("flushPendingWrites", () => {
  it("starts the waiting saves and waits for every write, also one a write started", async () => {
    vi.useFakeTimers();
    const thumbnail = deferred();
    const list = deferred();
    // A waiting save that, once started, makes a thumbnail and then writes the list.
    const stop = onFlush(() => {
      void trackWrite(
        thumbnail.promise.then(() => {
          void trackWrite(list.promise);
        }),
      );
    });
    const flushed = flushPendingWrites(2000);
    expect(await settled(flushed)).toBe(false);
    thumbnail.resolve();
    expect(await settled(flushed)).toBe(false);
    list.reject(new Error("quota")); // a failed write counts as done
    expect(await settled(flushed)).toBe(true);
    stop();
  });

  it("gives up after the limit when a write never lands, and a removed flusher is not run", async () => {
    vi.useFakeTimers();
    const flusher = vi.fn();
    onFlush(flusher)();
    void trackWrite(new Promise(() => {}));
    const flushed = flushPendingWrites(2000);
    await vi.advanceTimersByTimeAsync(1999);
    expect(await settled(flushed)).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    expect(await settled(flushed)).toBe(true);
    expect(flusher).not.toHaveBeenCalled();
  });
});

describe("trackWrite", () => {
  it("hands the written data's memory back once the last pending write is over", async () => {
    vi.useFakeTimers();
    vi.resetModules();
    const release = vi.fn();
    vi.stubGlobal("__LUMACREST_RELEASE_MEMORY__", release);
    try {
      const { trackWrite: track } = await import("./pending-writes");
      const { releaseQuietMs } = await import("../memory/release");
      const thumbnail = deferred();
      const list = deferred();
      void track(thumbnail.promise);
      void track(list.promise);
      thumbnail.resolve();
      await vi.advanceTimersByTimeAsync(2 * releaseQuietMs);
      expect(release).not.toHaveBeenCalled(); // the list is still being written
      list.reject(new Error("quota"));
      await vi.advanceTimersByTimeAsync(releaseQuietMs);
      expect(release).toHaveBeenCalledTimes(1);
    } finally {
      vi.unstubAllGlobals();
    }
  });
});
