import { act, fireEvent, screen, waitFor } from "@testing-library/react";
import type { Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { FakeBridge } from "../../tests/pages/unit/fake-bridge";
import type { FakeCanvasWorld, FakeImages } from "../../tests/pages/unit/fakes/canvas";
import { installEditorWorld } from "../../tests/pages/unit/fakes/editor-world";
import { storageKeys } from "./lib/storage";
import { startMainPage } from "./main-page";

let bridge: FakeBridge;
let canvas: FakeCanvasWorld;
let images: FakeImages;
let root: Root | undefined;
let container: HTMLElement;
// What #root showed after each change: the heading, the editor's empty state, or nothing.
let shown: string[];
let watcher: MutationObserver;

function seen(): string {
  if (container.querySelector("[data-testid=empty-state]")) return "editor";
  const heading = container.querySelector("h1, h2");
  if (heading) return heading.textContent ?? "";
  return container.childElementCount === 0 ? "nothing" : "other";
}

beforeEach(() => {
  ({ bridge, canvas, images } = installEditorWorld());
  container = document.createElement("div");
  container.id = "root";
  document.body.append(container);
  shown = [];
  watcher = new MutationObserver(() => {
    const now = seen();
    if (shown.at(-1) !== now) shown.push(now);
  });
  watcher.observe(container, { childList: true, subtree: true });
});
afterEach(() => {
  watcher.disconnect();
  act(() => root?.unmount());
  root = undefined;
  container.remove();
  bridge.uninstall();
  canvas.restore();
  images.restore();
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
});

// The first render loads the whole page; on a busy machine that takes seconds.
describe("the main page's start", { timeout: 30_000 }, () => {
  it("a returning user's first content is the editor, with nothing drawn before it", async () => {
    localStorage.setItem(storageKeys.onboardingDone, "1");
    await act(async () => {
      root = await startMainPage();
    });
    expect(shown).toEqual(["editor"]);
  });

  it("a first start shows the welcome, and the onboarding's end opens the editor without an empty page between", async () => {
    await act(async () => {
      root = await startMainPage();
    });
    expect(shown).toEqual(["LumaCrest"]);
    fireEvent.click(screen.getByRole("button", { name: "Skip" }));
    fireEvent.click(screen.getAllByRole("button", { name: "Start" })[0]);
    await waitFor(() => expect(seen()).toBe("editor"));
    expect(shown.includes("nothing")).toBe(false);
    expect(shown.at(-1)).toBe("editor");
  });

  it("a first start does not wait for the picture database, and the editor does", async () => {
    const opening = holdPictureDatabase();
    await act(async () => {
      root = await startMainPage();
    });
    expect(opening.asked()).toBe(true);
    expect(shown).toEqual(["LumaCrest"]);
    fireEvent.click(screen.getByRole("button", { name: "Skip" }));
    fireEvent.click(screen.getAllByRole("button", { name: "Start" })[0]);
    // The editor's code is here; its pictures are not yet.
    await act(async () => {
      await import("./editor/editor");
      await new Promise((resolve) => setTimeout(resolve, 50));
    });
    expect(seen()).not.toBe("editor");
    expect(shown.includes("nothing")).toBe(false);
    // A database that fails keeps the pictures in local storage: the editor opens on them.
    act(() => opening.fail());
    await waitFor(() => expect(seen()).toBe("editor"));
  });
});

/** An IndexedDB whose opening waits until the test fails it. */
function holdPictureDatabase(): { asked: () => boolean; fail: () => void } {
  let request: Partial<IDBOpenDBRequest> | undefined;
  vi.stubGlobal("indexedDB", {
    open: () => {
      request = { error: new DOMException("held by the test") };
      return request;
    },
  });
  return {
    asked: () => request !== undefined,
    fail: () => request?.onerror?.call(request as IDBOpenDBRequest, new Event("error")),
  };
}
