import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { releaseFreedMemorySoon, releaseQuietMs } from "./release";

beforeEach(() => vi.useFakeTimers());
afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

describe("releaseFreedMemorySoon", () => {
  it("releases once, after a quiet time since the last of a burst of requests", () => {
    const release = vi.fn();
    vi.stubGlobal("__LUMACREST_RELEASE_MEMORY__", release);
    releaseFreedMemorySoon();
    vi.advanceTimersByTime(releaseQuietMs - 1);
    releaseFreedMemorySoon(); // more work ended: the wait starts again
    vi.advanceTimersByTime(releaseQuietMs - 1);
    expect(release).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(release).toHaveBeenCalledTimes(1);
    vi.advanceTimersByTime(10 * releaseQuietMs);
    expect(release).toHaveBeenCalledTimes(1);
  });

  it("does nothing where the web view offers no release", () => {
    releaseFreedMemorySoon();
    expect(() => vi.advanceTimersByTime(releaseQuietMs)).not.toThrow();
  });
});
