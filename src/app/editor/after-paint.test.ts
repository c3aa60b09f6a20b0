import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { pictureShown } from "../lib/display";
import { afterNextPaint, pictureShownLimitMs } from "./services";

let frames: (() => void)[];
beforeEach(() => {
  vi.useFakeTimers();
  frames = [];
  vi.stubGlobal("requestAnimationFrame", (frame: () => void) => frames.push(frame));
});
afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

describe("afterNextPaint", () => {
  it("waits for the preview to show the picture, then for the next frame", () => {
    const work = vi.fn();
    afterNextPaint(work);
    vi.advanceTimersByTime(pictureShownLimitMs - 1);
    expect(frames).toHaveLength(0); // no frame is waited for while the copy is being made
    pictureShown();
    expect(work).not.toHaveBeenCalled();
    frames.shift()!();
    vi.advanceTimersByTime(0);
    expect(work).toHaveBeenCalledTimes(1);
    vi.advanceTimersByTime(10 * pictureShownLimitMs);
    expect(work).toHaveBeenCalledTimes(1);
  });

  it("runs the work once, after a short wait, when the picture shows in a hidden window", () => {
    const work = vi.fn();
    afterNextPaint(work);
    pictureShown();
    vi.advanceTimersByTime(249);
    expect(work).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(work).toHaveBeenCalledTimes(1);
    frames.shift()!();
    vi.advanceTimersByTime(0);
    expect(work).toHaveBeenCalledTimes(1);
  });

  it("gives up waiting for a preview that never shows the picture, and a later one no longer runs it", () => {
    const work = vi.fn();
    afterNextPaint(work);
    vi.advanceTimersByTime(pictureShownLimitMs);
    expect(work).toHaveBeenCalledTimes(1);
    pictureShown();
    expect(frames).toHaveLength(0);
    vi.advanceTimersByTime(1000);
    expect(work).toHaveBeenCalledTimes(1);
  });
});

describe("afterNextPaint and a quit", () => {
  it("starts the waiting work when pending writes are flushed, and only once", async () => {
    const { flushPendingWrites } = await import("../lib/storage");
    const work = vi.fn();
    afterNextPaint(work);
    const flushed = flushPendingWrites(100);
    expect(work).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(100);
    await flushed;
    pictureShown();
    frames.splice(0).forEach((frame) => frame());
    vi.advanceTimersByTime(10 * pictureShownLimitMs);
    expect(work).toHaveBeenCalledTimes(1);
  });
});
