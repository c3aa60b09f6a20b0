import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { clearStorageCache, readStorage, removeStorage, writeStorage } from "./cache";
import { readList, writeList } from "./lists";

beforeEach(() => {
  localStorage.clear();
  clearStorageCache();
});

afterEach(() => vi.restoreAllMocks());

function otherWindowWrites(key: string, value: string | null): void {
  if (value === null) localStorage.removeItem(key);
  else localStorage.setItem(key, value);
}

describe("read cache", () => {
  it("serves a key from the cache once read, absence included", () => {
    localStorage.setItem("lumacrest_edits", "a");
    expect(readStorage("lumacrest_edits")).toBe("a");
    expect(readStorage("lumacrest_captures")).toBeNull();
    otherWindowWrites("lumacrest_edits", "b");
    otherWindowWrites("lumacrest_captures", "c");
    expect(readStorage("lumacrest_edits")).toBe("a");
    expect(readStorage("lumacrest_captures")).toBeNull();
  });

  it("writes through and caches the text; removal drops the entry", () => {
    writeStorage("lumacrest_mocks", "[1]");
    expect(localStorage.getItem("lumacrest_mocks")).toBe("[1]");
    const getItem = vi.spyOn(Storage.prototype, "getItem");
    expect(readStorage("lumacrest_mocks")).toBe("[1]");
    expect(getItem).not.toHaveBeenCalled();
    removeStorage("lumacrest_mocks");
    expect(localStorage.getItem("lumacrest_mocks")).toBeNull();
    expect(readStorage("lumacrest_mocks")).toBeNull();
  });

  it("reads a key afresh after another window changed it", () => {
    localStorage.setItem("lumacrest_edits", "old");
    readStorage("lumacrest_edits");
    readStorage("lumacrest_mocks");
    otherWindowWrites("lumacrest_edits", "new");
    otherWindowWrites("lumacrest_mocks", "also new");
    window.dispatchEvent(new StorageEvent("storage", { key: "lumacrest_edits", newValue: "new" }));
    expect(readStorage("lumacrest_edits")).toBe("new");
    expect(readStorage("lumacrest_mocks")).toBeNull(); // its event has not come
  });

  it("keeps the cache on a clear in another window until the page is visible again", () => {
    localStorage.setItem("lumacrest_edits", "kept");
    readStorage("lumacrest_edits");
    localStorage.clear();
    window.dispatchEvent(new StorageEvent("storage", { key: null }));
    expect(readStorage("lumacrest_edits")).toBe("kept");

    const visibility = vi.spyOn(document, "visibilityState", "get");
    visibility.mockReturnValue("hidden");
    document.dispatchEvent(new Event("visibilitychange"));
    expect(readStorage("lumacrest_edits")).toBe("kept");
    visibility.mockReturnValue("visible");
    document.dispatchEvent(new Event("visibilitychange"));
    expect(readStorage("lumacrest_edits")).toBeNull();
  });
});

describe("a full storage", () => {
  it("is logged, and the stored value and its cache entry stay as they were", () => {
    writeStorage("lumacrest_captures", "before");
    const full = new DOMException("full", "QuotaExceededError");
    vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw full;
    });
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    expect(() => writeStorage("lumacrest_captures", "after")).not.toThrow();
    expect(warn).toHaveBeenCalledWith("[storage] quota exceeded for lumacrest_captures:", full);
    expect(readStorage("lumacrest_captures")).toBe("before");
    clearStorageCache();
    expect(readStorage("lumacrest_captures")).toBe("before");
  });

  it("a failed removal is ignored and the entry dropped anyway", () => {
    writeStorage("lumacrest_edit_state", "x");
    vi.spyOn(Storage.prototype, "removeItem").mockImplementation(() => {
      throw new Error("denied");
    });
    expect(() => removeStorage("lumacrest_edit_state")).not.toThrow();
    otherWindowWrites("lumacrest_edit_state", "y");
    expect(readStorage("lumacrest_edit_state")).toBe("y");
  });
});

describe("lists", () => {
  it.each<[string, string | null]>([
    ["a missing key", null],
    ["an empty text", ""],
    ["text that does not parse", "[{"],
    ["JSON that is not a list", '{"id":1}'],
  ])("%s reads as an empty list", (_name, stored) => {
    if (stored !== null) localStorage.setItem("lumacrest_templates", stored);
    expect(readList("lumacrest_templates")).toEqual([]);
  });

  it("round-trips, and every read is a list of its own", () => {
    const written = [{ id: "a", tags: ["x"] }];
    writeList("lumacrest_templates", written);
    written[0]!.tags.push("changed after the write");
    const first = readList<{ id: string; tags: string[] }>("lumacrest_templates");
    first.push({ id: "b", tags: [] });
    first[0]!.id = "changed by a reader";
    first[0]!.tags.push("y");
    expect(readList("lumacrest_templates")).toEqual([{ id: "a", tags: ["x"] }]);
    expect(JSON.parse(localStorage.getItem("lumacrest_templates")!)).toEqual([{ id: "a", tags: ["x"] }]);
  });

  it("keeps a list's records, not its text: the text is parsed once, on the first read", () => {
    localStorage.setItem("lumacrest_edits", JSON.stringify([{ id: "stored" }]));
    const parse = vi.spyOn(JSON, "parse");
    readList("lumacrest_edits");
    expect(readList("lumacrest_edits")).toEqual([{ id: "stored" }]);
    expect(parse).toHaveBeenCalledTimes(1);
    writeList("lumacrest_edits", [{ id: "written" }, { id: "stored" }]);
    expect(readList("lumacrest_edits")).toEqual([{ id: "written" }, { id: "stored" }]);
    expect(parse).toHaveBeenCalledTimes(1);
    // Its text is still there for those who read the key as text.
    expect(readStorage("lumacrest_edits")).toBe('[{"id":"written"},{"id":"stored"}]');
  });

  it("reads a written list back as its JSON text would give it", () => {
    class Stamp {
      toJSON() {
        return "stamped";
      }
    }
    const odd = [{ id: "a", gone: undefined, nan: NaN, far: Infinity, holes: [undefined, () => 1], when: new Stamp() }];
    writeList("lumacrest_mocks", odd);
    const expected: unknown = JSON.parse(JSON.stringify(odd));
    expect(readList("lumacrest_mocks")).toStrictEqual(expected);
    clearStorageCache();
    expect(readList("lumacrest_mocks")).toStrictEqual(expected);
  });
});
