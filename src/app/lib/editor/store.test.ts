import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { emptyLists } from "./state";
import { createEditorStore, toastMs, type EditorDeps } from "./store";
import type { EditorWork } from "./work";
import { editorWith } from "./test-fixtures";

function deps(change: Partial<EditorDeps> = {}): EditorDeps {
  return {
    newFileName: () => "captura_new",
    addCapture: vi.fn(async () => ({ truncated: false, saved: true })),
    readLists: () => emptyLists,
    withPictures: async (record) => record,
    showWindow: vi.fn(async () => {}),
    sendToBackground: vi.fn(),
    removeEditState: vi.fn(),
    writeResetConfirmOff: vi.fn(),
    clearHeldKeys: vi.fn(),
    releaseLatch: vi.fn(),
    work: {} as EditorWork,
    ...change,
  };
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe("toasts", () => {
  it("the same text again does not restart the timer: it goes 2,200 ms after the first", () => {
    const store = createEditorStore(editorWith(), deps());
    store.dispatch({ type: "toast", toast: { key: "copiedToClipboard" } });
    vi.advanceTimersByTime(1000);
    store.dispatch({ type: "toast", toast: { key: "copiedToClipboard" } });
    vi.advanceTimersByTime(toastMs - 1000 - 1);
    expect(store.getState().toast?.key).toBe("copiedToClipboard");
    vi.advanceTimersByTime(1);
    expect(store.getState().toast).toBeNull();
  });

  it("a new text replaces the old one and restarts the timer", () => {
    const store = createEditorStore(editorWith(), deps());
    store.dispatch({ type: "toast", toast: { key: "captureSuccess" } });
    vi.advanceTimersByTime(2000);
    store.dispatch({ type: "toast", toast: { key: "savedTo", extra: "/tmp/a" } });
    vi.advanceTimersByTime(2000);
    expect(store.getState().toast).toEqual({ key: "savedTo", extra: "/tmp/a" });
    store.dispatch({ type: "toast", toast: { key: "savedTo", extra: "/tmp/b" } });
    vi.advanceTimersByTime(toastMs - 1);
    expect(store.getState().toast?.extra).toBe("/tmp/b");
    vi.advanceTimersByTime(1);
    expect(store.getState().toast).toBeNull();
  });
});

describe("effects", () => {
  it("a pasted picture lands in the list, which is read again, and a full list is told after the success", async () => {
    const lists = { ...emptyLists, captures: [{ id: "n", dataUrl: "t", timestamp: 1 }] };
    const d = deps({ addCapture: vi.fn(async () => ({ truncated: true, saved: true })), readLists: () => lists });
    const store = createEditorStore(editorWith(), d);
    store.dispatch({ type: "incomingImage", dataUrl: "data:x" });
    expect(store.getState().toast?.key).toBe("captureSuccess");
    await vi.runAllTicks();
    await Promise.resolve();
    await Promise.resolve();
    expect(d.addCapture).toHaveBeenCalledWith("data:x");
    expect(store.getState().lists.captures).toEqual(lists.captures);
    expect(store.getState().toast?.key).toBe("captureListFull");
  });

  it("a gallery item whose pictures are kept apart opens once they are read; one removed meanwhile opens nothing", async () => {
    const kept = { id: "k", dataUrl: "stored-picture:lumacrest_captures/k/dataUrl", timestamp: 1 };
    const pictures = new Map([["k", "data:kept"]]);
    const d = deps({
      withPictures: async <T,>(record: T) => {
        const id = (record as { id: string }).id;
        return pictures.has(id) ? ({ ...record, dataUrl: pictures.get(id) } as T) : null;
      },
    });
    const store = createEditorStore(editorWith({ view: "capturas" }), d);
    store.dispatch({ type: "galleryEdit", gallery: "capturas", item: kept });
    expect(store.getState()).toMatchObject({ view: "capturas", image: null });
    await store.whenIdle();
    expect(store.getState()).toMatchObject({ view: "editor", image: "data:kept" });
    // Left for another view before the read came back: the user's choice stands.
    store.dispatch({ type: "setView", view: "capturas" });
    store.dispatch({ type: "galleryEdit", gallery: "capturas", item: kept });
    store.dispatch({ type: "setView", view: "mocks" });
    await store.whenIdle();
    expect(store.getState()).toMatchObject({ view: "mocks" });
    pictures.clear();
    store.dispatch({ type: "setView", view: "capturas" });
    const before = store.getState();
    store.dispatch({ type: "galleryEdit", gallery: "capturas", item: kept });
    await store.whenIdle();
    expect(store.getState()).toBe(before);
  });

  it("a loaded picture is listed after it is painted; a picture left for later at once", () => {
    const painted: (() => void)[] = [];
    const d = deps({ afterPaint: (work) => painted.push(work) });
    const store = createEditorStore(editorWith(), d);
    store.dispatch({ type: "captureResult", url: "data:shown", background: false });
    expect(d.addCapture).not.toHaveBeenCalled();
    painted.forEach((work) => work());
    expect(d.addCapture).toHaveBeenCalledWith("data:shown");
    store.dispatch({ type: "captureResult", url: "data:later", background: true });
    store.dispatch({ type: "promptAnswer", answer: "laterMinimize" });
    expect(d.addCapture).toHaveBeenCalledWith("data:later");
    expect(d.sendToBackground).toHaveBeenCalledOnce();
  });

  it("a quit's flush waits until the capture's add has landed", async () => {
    const { flushPendingWrites } = await import("../storage/pending-writes");
    type Stored = { truncated: boolean; saved: boolean };
    let land: (value: Stored) => void = () => {};
    const d = deps({ addCapture: vi.fn(() => new Promise<Stored>((resolve) => (land = resolve))) });
    const store = createEditorStore(editorWith(), d);
    store.dispatch({ type: "incomingImage", dataUrl: "data:x" });
    let flushed = false;
    void flushPendingWrites(2000).then(() => (flushed = true));
    await vi.advanceTimersByTimeAsync(1000);
    expect(flushed).toBe(false);
    land({ truncated: false, saved: true });
    await vi.advanceTimersByTimeAsync(0);
    expect(flushed).toBe(true);
  });

  it("an add that throws is told as a storage failure", async () => {
    vi.spyOn(console, "warn").mockImplementation(() => {});
    const store = createEditorStore(editorWith(), deps({ addCapture: () => Promise.reject(new Error("full")) }));
    store.dispatch({ type: "incomingImage", dataUrl: "data:x" });
    await vi.waitFor(() => expect(store.getState().toast?.key).toBe("saveImageError"));
  });

  it("the latch is released 500 ms after a taken capture; a store that is gone cancels it", () => {
    const d = deps();
    const store = createEditorStore(editorWith(), d);
    store.dispatch({ type: "captureResult", url: "data:a", background: false });
    expect(d.clearHeldKeys).toHaveBeenCalledOnce();
    vi.advanceTimersByTime(499);
    expect(d.releaseLatch).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(d.releaseLatch).toHaveBeenCalledOnce();
    store.dispatch({ type: "captureResult", url: "data:b", background: false });
    store.dispose();
    vi.advanceTimersByTime(1000);
    expect(d.releaseLatch).toHaveBeenCalledOnce();
  });

  it("reset with don't ask again writes the setting", () => {
    const d = deps();
    const store = createEditorStore(editorWith(), d);
    store.dispatch({ type: "requestReset", confirmOff: false });
    store.dispatch({ type: "setResetDontAsk", value: true });
    store.dispatch({ type: "resetAnswer", confirm: true });
    expect(d.writeResetConfirmOff).toHaveBeenCalledOnce();
  });
});
