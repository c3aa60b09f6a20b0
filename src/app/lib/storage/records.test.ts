import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { fakePicture, installFakeCanvas, installFakeImages, type FakeCanvasWorld, type FakeImages } from "../../../../tests/pages/unit/fakes/canvas";
import { defaultEditParams, editParamKeys, type EditParams } from "../edit/params";
import { clearStorageCache, readStorage, removeStorage } from "./cache";
import { storageKeys } from "./keys";
import { readList } from "./lists";
import {
  addCapture,
  addEdit,
  addMock,
  addTemplate,
  saveEditState,
  setCurrentCapture,
  type CaptureItem,
  type EditState,
} from "./records";

let canvas: FakeCanvasWorld;
let images: FakeImages;
let unique = 0;

function picture(w = 40, h = 30, extra = ""): string {
  return fakePicture(w, h, `;n=${++unique}${extra}`);
}

function thumbOf(w: number, h: number): string {
  return `data:image/jpeg;fake;w=${w};h=${h};q=0.85`;
}

function stored(key: string): unknown {
  const text = localStorage.getItem(key);
  return text === null ? null : JSON.parse(text);
}

function keysOf(value: unknown): string[] {
  return Object.keys(value as object);
}

const uuid = /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/;

const params: EditParams = {
  ...defaultEditParams(),
  bgType: "g2",
  rotateZ: 15,
  mockupDevice: "ipad-pro",
  mockupColor: "silver",
};

beforeEach(() => {
  localStorage.clear();
  clearStorageCache();
  canvas = installFakeCanvas();
  images = installFakeImages();
});

afterEach(() => {
  canvas.restore();
  images.restore();
  vi.restoreAllMocks();
});

describe("addCapture", () => {
  it("puts the thumbnail first with a UUID and the time", async () => {
    vi.spyOn(Date, "now").mockReturnValue(1_700_000_000_000);
    await addCapture(picture());
    const { item, truncated } = await addCapture(picture(3840, 2160));
    expect(truncated).toBe(false);
    expect(item.id).toMatch(uuid);
    expect(item).toEqual({ id: item.id, dataUrl: thumbOf(1920, 1080), timestamp: 1_700_000_000_000 });
    const list = stored(storageKeys.captures) as CaptureItem[];
    expect(list).toHaveLength(2);
    expect(list[0]).toEqual(item);
    expect(keysOf(list[0])).toEqual(["id", "dataUrl", "timestamp"]);
    expect(list[0]!.id).not.toBe(list[1]!.id);
  });

  it("keeps the newest 30: the 31st drops the oldest and says so", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    const old = Array.from({ length: 29 }, (_, i) => ({ id: `old-${i}`, dataUrl: "x", timestamp: i }));
    localStorage.setItem(storageKeys.captures, JSON.stringify(old));
    const thirtieth = await addCapture(picture());
    expect(thirtieth.truncated).toBe(false);
    expect(warn).not.toHaveBeenCalled();

    const thirtyFirst = await addCapture(picture());
    expect(thirtyFirst.truncated).toBe(true);
    expect(warn).toHaveBeenCalledWith("Captures truncated to 30 (dropped 1 oldest)");
    const list = stored(storageKeys.captures) as CaptureItem[];
    expect(list).toHaveLength(30);
    expect(list[0]!.id).toBe(thirtyFirst.item.id);
    expect(list.at(-1)!.id).toBe("old-27");
  });

  it("counts every dropped capture", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    localStorage.setItem(storageKeys.captures, JSON.stringify(Array.from({ length: 35 }, (_, i) => ({ id: i }))));
    await addCapture(picture());
    expect(warn).toHaveBeenCalledWith("Captures truncated to 30 (dropped 6 oldest)");
  });

  it("two additions in flight both land", async () => {
    const [a, b] = await Promise.all([addCapture(picture(10, 10, ";delay=10")), addCapture(picture(10, 10, ";delay=1"))]);
    const ids = (stored(storageKeys.captures) as CaptureItem[]).map((c) => c.id);
    expect(ids).toEqual([a.item.id, b.item.id]); // the slower one finished last, so it is first
  });

  it("with a full storage still returns its item; the list stays as it was", async () => {
    await addCapture(picture());
    const before = localStorage.getItem(storageKeys.captures);
    vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new DOMException("full", "QuotaExceededError");
    });
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    const { item } = await addCapture(picture());
    expect(item.id).toMatch(uuid);
    expect(warn).toHaveBeenCalledWith(`[storage] quota exceeded for ${storageKeys.captures}:`, expect.any(DOMException));
    expect(localStorage.getItem(storageKeys.captures)).toBe(before);
    expect(readList<CaptureItem>(storageKeys.captures)).toHaveLength(1);
  });
});

describe("addEdit", () => {
  it("keeps thumbnails of result and preview, the original unchanged, 15 settings in order", async () => {
    const original = picture(4000, 3000);
    const item = await addEdit(picture(3000, 1500), picture(300, 150), original, params);
    const list = stored(storageKeys.edits) as Record<string, unknown>[];
    expect(list[0]).toEqual(item);
    expect(keysOf(item)).toEqual(["id", "dataUrl", "previewUrl", "originalDataUrl", "editParams", "timestamp"]);
    expect(item.dataUrl).toBe(thumbOf(1920, 960));
    expect(item.previewUrl).toBe(thumbOf(300, 150));
    expect(item.originalDataUrl).toBe(original);
    expect(keysOf(item.editParams)).toEqual(editParamKeys.filter((k) => k !== "mockupDevice" && k !== "mockupColor"));
    expect(item.editParams).toMatchObject({ bgType: "g2", rotateZ: 15 });
  });

  it("leaves out a missing preview", async () => {
    const item = await addEdit(picture(), null, picture(), params);
    expect("previewUrl" in item).toBe(false);
    expect(keysOf((stored(storageKeys.edits) as object[])[0])).toEqual([
      "id",
      "dataUrl",
      "originalDataUrl",
      "editParams",
      "timestamp",
    ]);
  });

  it("has no limit", async () => {
    localStorage.setItem(storageKeys.edits, JSON.stringify(Array.from({ length: 40 }, (_, i) => ({ id: i }))));
    await addEdit(picture(), undefined, picture(), params);
    expect(stored(storageKeys.edits)).toHaveLength(41);
  });
});

describe("addMock and addTemplate", () => {
  it("a mock keeps the unedited picture's thumbnail, the preview when there is one, the device", async () => {
    const item = await addMock(picture(2000, 1000), picture(100, 200), "iphone-15", "gold");
    expect(keysOf(item)).toEqual(["id", "dataUrl", "previewUrl", "timestamp", "mockupDevice", "mockupColor"]);
    expect(item).toMatchObject({ dataUrl: thumbOf(1920, 960), previewUrl: thumbOf(100, 200), mockupDevice: "iphone-15", mockupColor: "gold" });
    const bare = await addMock(picture(), null, "imac", "black");
    expect(keysOf(bare)).toEqual(["id", "dataUrl", "timestamp", "mockupDevice", "mockupColor"]);
    expect((stored(storageKeys.mocks) as { id: string }[]).map((m) => m.id)).toEqual([bare.id, item.id]);
  });

  it("a template keeps its name, the preview's thumbnail and all 17 settings in order", async () => {
    const shuffled = Object.fromEntries([...editParamKeys].reverse().map((k) => [k, params[k]])) as unknown as EditParams;
    const item = await addTemplate("Blue", picture(2400, 1200), shuffled);
    expect(keysOf(item)).toEqual(["id", "name", "previewUrl", "params", "timestamp"]);
    expect(item).toMatchObject({ name: "Blue", previewUrl: thumbOf(1920, 960) });
    expect(keysOf(item.params)).toEqual([...editParamKeys]);
    expect(item.params).toEqual(params);
    expect(stored(storageKeys.templates)).toEqual([item]);
  });
});

describe("setCurrentCapture and saveEditState", () => {
  function state(image: string | null): EditState {
    return { dark: true, ...params, capturedImage: image } as EditState;
  }

  it("keeps the current picture as a thumbnail, and removes it at once for none", async () => {
    await setCurrentCapture(picture(3840, 2160));
    expect(localStorage.getItem(storageKeys.currentCapture)).toBe(thumbOf(1920, 1080));
    await setCurrentCapture(null);
    expect(localStorage.getItem(storageKeys.currentCapture)).toBeNull();
    expect(readStorage(storageKeys.currentCapture)).toBeNull();
  });

  it("of overlapping pictures the last one asked for wins", async () => {
    const slow = setCurrentCapture(picture(100, 100, ";delay=15"));
    const fast = setCurrentCapture(picture(50, 50, ";delay=1"));
    await Promise.all([slow, fast]);
    expect(localStorage.getItem(storageKeys.currentCapture)).toBe(thumbOf(50, 50));
  });

  it("a clear is not undone by a thumbnail that finishes after it", async () => {
    const slow = setCurrentCapture(picture(100, 100, ";delay=10"));
    await setCurrentCapture(null);
    await slow;
    expect(localStorage.getItem(storageKeys.currentCapture)).toBeNull();
  });

  it("writes the edit state in order with the picture's thumbnail", async () => {
    await saveEditState(state(picture(3840, 2160)));
    const saved = stored(storageKeys.editState) as Record<string, unknown>;
    expect(keysOf(saved)).toEqual(["capturedImage", ...editParamKeys, "dark"]);
    expect(saved).toEqual({ ...params, capturedImage: thumbOf(1920, 1080), dark: true });
  });

  it("a removal of the edit state is not undone by a save that started before it", async () => {
    const save = saveEditState(state(picture(100, 100, ";delay=10")));
    removeStorage(storageKeys.editState);
    await save;
    expect(localStorage.getItem(storageKeys.editState)).toBeNull();
  });

  it("of overlapping saves the last one wins", async () => {
    const first = saveEditState({ ...state(picture(100, 100, ";delay=15")), bgType: "g1" });
    const second = saveEditState({ ...state(picture(100, 100, ";delay=1")), bgType: "g7" });
    await Promise.all([first, second]);
    expect((stored(storageKeys.editState) as EditState).bgType).toBe("g7");
  });
});
