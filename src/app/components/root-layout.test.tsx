import { act } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { releaseQuietMs } from "../lib/memory/release";
import { renderPage } from "./root-layout";

afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
  document.body.innerHTML = "";
});

describe("renderPage", () => {
  it("draws the page, then gives back what loading it left once it has settled", () => {
    vi.useFakeTimers();
    const release = vi.fn();
    vi.stubGlobal("__LUMACREST_RELEASE_MEMORY__", release);
    document.body.innerHTML = '<div id="root"></div>';
    let root: ReturnType<typeof renderPage> | undefined;
    act(() => {
      root = renderPage(<p>drawn</p>);
    });
    expect(document.getElementById("root")?.textContent).toBe("drawn");
    expect(release).not.toHaveBeenCalled();
    vi.advanceTimersByTime(releaseQuietMs);
    expect(release).toHaveBeenCalledTimes(1);
    act(() => root?.unmount());
  });
});
