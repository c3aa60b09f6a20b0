import { describe, expect, it } from "vitest";
import { captureListLimit, storageKeys } from "./keys";
import { mergeStoredValues } from "./merge";

const item = (id: string, timestamp: number) => ({ id, dataUrl: `data:${id}`, timestamp });

describe("mergeStoredValues", () => {
  it("keeps every record of both lists once, newest first", () => {
    const durable = JSON.stringify([item("b", 20), item("a", 10)]);
    const local = JSON.stringify([item("c", 30), item("b", 20)]);
    expect(JSON.parse(mergeStoredValues(storageKeys.edits, durable, local))).toEqual([
      item("c", 30),
      item("b", 20),
      item("a", 10),
    ]);
  });

  it("captures keep their newest 30", () => {
    const durable = JSON.stringify(Array.from({ length: 30 }, (_, i) => item(`d${i}`, 100 - i)));
    const local = JSON.stringify([item("new", 1000)]);
    const merged = JSON.parse(mergeStoredValues(storageKeys.captures, durable, local)) as { id: string }[];
    expect(merged).toHaveLength(captureListLimit);
    expect(merged[0]!.id).toBe("new");
    expect(merged.at(-1)!.id).toBe("d28");
  });

  it("a snapshot is the local copy, which only a later session wrote", () => {
    expect(mergeStoredValues(storageKeys.editState, '{"dark":false}', '{"dark":true}')).toBe('{"dark":true}');
    expect(mergeStoredValues(storageKeys.captures, "[]", "not json")).toBe("not json");
  });
});
