import { beforeEach, describe, expect, it } from "vitest";
import { clearStorageCache } from "../storage/cache";
import { readList, writeList } from "../storage/lists";
import { storageKeys } from "../storage/keys";
import { deleteStoredItem, renameInList, renameStoredTemplate, templateSaveName } from "./templates";

describe("templateSaveName", () => {
  const when = new Date(2025, 2, 7, 9, 15, 2);
  it.each([
    ["", "captura_20250307_091502"],
    ["   \t ", "captura_20250307_091502"],
    ["  Presentación  ", "Presentación"],
  ])("%j gives %s", (typed, name) => {
    expect(templateSaveName(typed, when)).toBe(name);
  });
});

describe("renaming and deleting stored templates", () => {
  const a = { id: "a", name: "One", previewUrl: "p", params: {} as never, timestamp: 2 };
  const b = { id: "b", name: "Two", previewUrl: "q", params: {} as never, timestamp: 1 };
  beforeEach(() => {
    localStorage.clear();
    clearStorageCache();
    writeList(storageKeys.templates, [a, b]);
  });

  it.each([
    ["a trimmed name", "b", "  Nuevo ", ["One", "Nuevo"]],
    ["a blank name changes nothing", "b", "   ", ["One", "Two"]],
    ["an id no longer there changes nothing", "zz", "X", ["One", "Two"]],
  ])("rename with %s", (_name, id, typed, names) => {
    const result = renameStoredTemplate(id, typed);
    expect(result.map((t) => t.name)).toEqual(names);
    expect(readList<typeof a>(storageKeys.templates).map((t) => t.name)).toEqual(names);
  });

  it("rename leaves every other field as stored", () => {
    renameStoredTemplate("a", "Z");
    expect(readList(storageKeys.templates)[0]).toEqual({ ...a, name: "Z" });
  });

  it("blank rename returns the very list it was given", () => {
    const list = [a];
    expect(renameInList(list, "a", " ")).toBe(list);
  });

  it("delete removes by id and ignores unknown ids", () => {
    expect(deleteStoredItem(storageKeys.templates, "zz").map((t) => (t as typeof a).id)).toEqual(["a", "b"]);
    deleteStoredItem(storageKeys.templates, "a");
    expect(readList<typeof a>(storageKeys.templates).map((t) => t.id)).toEqual(["b"]);
  });
});
