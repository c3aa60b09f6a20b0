import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { defaultEditParams } from "../edit/params";
import { Autosave, autosaveDelayMs } from "./autosave";

const params = defaultEditParams();
let frame: (() => void)[];
let writes: (string | null)[];

function autosave(): Autosave {
  return new Autosave({
    setCurrentCapture: (image) => {
      writes.push(image);
      return Promise.resolve();
    },
    saveEditState: () => Promise.resolve(),
    onFailure: (error) => {
      throw error;
    },
    afterPaint: (work) => frame.push(work),
  });
}

function paint(): void {
  const due = frame;
  frame = [];
  for (const work of due) work();
}

beforeEach(() => {
  vi.useFakeTimers();
  frame = [];
  writes = [];
});
afterEach(() => vi.useRealTimers());

describe("Autosave of the current picture", () => {
  it("keeps a new picture only after the frame that shows it", () => {
    const saver = autosave();
    saver.observe("data:a", params, false);
    expect(writes).toEqual([]);
    paint();
    expect(writes).toEqual(["data:a"]);
    vi.advanceTimersByTime(autosaveDelayMs);
    saver.dispose();
  });

  it.each<[string, (string | null)[], (string | null)[]]>([
    ["a removal before the frame wins over the waiting picture", ["data:a", null], [null]],
    ["of two pictures before the frame only the later is kept", ["data:a", "data:b"], ["data:b"]],
    ["a picture after a removal is kept", [null, "data:a"], [null, "data:a"]],
  ])("%s", (_, images, expected) => {
    const saver = autosave();
    for (const image of images) saver.observe(image, params, false);
    paint();
    expect(writes).toEqual(expected);
    saver.dispose();
  });
});
