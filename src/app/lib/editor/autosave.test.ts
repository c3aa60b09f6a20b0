import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { defaultEditParams } from "../edit/params";
import type { EditState } from "../storage";
import { Autosave, autosaveDelayMs } from "./autosave";

const params = defaultEditParams();
let frame: (() => void)[];
let writes: (string | null)[];
let states: EditState[];

function autosave(): Autosave {
  return new Autosave({
    setCurrentCapture: (image) => {
      writes.push(image);
      return Promise.resolve();
    },
    saveEditState: (state) => {
      states.push(state);
      return Promise.resolve();
    },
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
  states = [];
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

describe("Autosave flushed before quitting", () => {
  it("writes the edit state of a burst and the picture waiting for its frame at once", () => {
    const saver = autosave();
    saver.observe("data:a", params, false);
    paint();
    vi.advanceTimersByTime(autosaveDelayMs);
    expect(states.map((s) => s.bgType)).toEqual(["none"]);
    saver.observe("data:b", { ...params, bgType: "g3" }, true);
    saver.flush();
    expect(writes).toEqual(["data:a", "data:b"]);
    expect(states.map((s) => [s.capturedImage, s.bgType, s.dark])).toEqual([
      ["data:a", "none", false],
      ["data:b", "g3", true],
    ]);
    // Nothing is written twice: not when the frame comes, not when the burst would have ended.
    paint();
    vi.advanceTimersByTime(autosaveDelayMs);
    expect(writes).toHaveLength(2);
    expect(states).toHaveLength(2);
    saver.flush();
    expect(states).toHaveLength(2);
    saver.dispose();
  });
});
