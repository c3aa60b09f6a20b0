import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { EditParams } from "../edit/params";
import type { EditorAction } from "./actions";
import { historyFlags, historyLimit, recordDelayMs, restoringWindowMs } from "./history";
import type { EditorState } from "./state";
import { createEditorStore, type EditorDeps } from "./store";
import { editorWith, run } from "./test-fixtures";

// The history as a function of actions alone: the timers' firing is an action too.
const change = (patch: Partial<EditParams>): EditorAction[] =>
  Object.entries(patch).map(([key, value]) => ({ type: "setParam", key, value }) as EditorAction);
const recorded: EditorAction = { type: "timerFired", timer: "historyRecord" };
const restored: EditorAction = { type: "timerFired", timer: "historyRestoring" };
const undo: EditorAction = { type: "undo" };
const redo: EditorAction = { type: "redo" };

function after(...actions: (EditorAction | EditorAction[])[]): EditorState {
  return run(editorWith({ image: "img", hasCapture: true }), ...actions.flat()).state;
}

const flags = (s: EditorState) => historyFlags(s.history);

describe("undo history, from actions", () => {
  it.each([
    ["nothing to undo at the start", [], { canUndo: false, canRedo: false }, 1],
    ["a burst of changes is one entry", [change({ shadow: 41 }), change({ shadow: 50 }), change({ shadow: 60 }), recorded], { canUndo: true, canRedo: false }, 2],
    ["a burst not yet recorded offers nothing", [change({ shadow: 41 }), change({ shadow: 60 })], { canUndo: false, canRedo: false }, 1],
    ["undo offers redo", [change({ padding: 20 }), recorded, undo], { canUndo: false, canRedo: true }, 2],
    ["a change within the restoring window gets no entry; redo stays", [change({ padding: 20 }), recorded, change({ padding: 30 }), recorded, undo, change({ brightness: 120 }), recorded], { canUndo: true, canRedo: true }, 3],
    ["recording resumes once the restoring window ended", [change({ padding: 20 }), recorded, undo, restored, change({ padding: 25 }), recorded], { canUndo: true, canRedo: false }, 2],
    ["a new change after undo cuts the redo tail", [change({ padding: 20 }), recorded, change({ padding: 30 }), recorded, undo, restored, change({ padding: 99 }), recorded], { canUndo: true, canRedo: false }, 3],
  ] as const)("%s", (_name, actions, expected, size) => {
    const state = after(...(actions as unknown as EditorAction[][]));
    expect(flags(state)).toEqual(expected);
    expect(state.history.entries).toHaveLength(size);
  });

  it("undo and redo apply the snapshots, all fields together", () => {
    let state = after(change({ shadow: 60, mockupDevice: "iphone-15" }), recorded);
    state = run(state, undo).state;
    expect(state.params).toMatchObject({ shadow: 40, mockupDevice: null });
    state = run(state, redo).state;
    expect(state.params).toMatchObject({ shadow: 60, mockupDevice: "iphone-15" });
    // Past the ends nothing moves.
    expect(run(state, redo).state).toBe(state);
  });

  it("the burst's entry is the settings of its last change", () => {
    const state = after(change({ padding: 10 }), change({ padding: 20, brightness: 90 }), recorded, undo, redo);
    expect(state.params).toMatchObject({ padding: 20, brightness: 90 });
  });

  it(`keeps the last ${historyLimit} of 55 changes; undo stops at the oldest kept`, () => {
    let state = after();
    for (let i = 1; i <= 55; i++) state = run(state, ...change({ padding: i }), recorded).state;
    expect(state.history.entries).toHaveLength(historyLimit);
    while (flags(state).canUndo) state = run(state, undo).state;
    expect(state.params.padding).toBe(55 - historyLimit + 1);
  });

  it("a new picture starts over with one entry and drops a waiting recording", () => {
    let state = after(change({ padding: 20 }), recorded, change({ padding: 21 }));
    const result = run(state, { type: "cropApplied", dataUrl: "cropped" }, recorded);
    state = result.state;
    expect(state.history.entries).toEqual([state.params]);
    expect(flags(state)).toEqual({ canUndo: false, canRedo: false });
    expect(result.effects).toEqual([]);
  });

  it("without a picture nothing is recorded", () => {
    const state = run(after(), { type: "clearImage" }, ...change({ padding: 5 }), recorded).state;
    expect(state.history).toMatchObject({ entries: [], index: -1 });
  });

  it("a change arms the record timer and any action while restoring pushes the window back", () => {
    const armed = run(after(), ...change({ padding: 3 })).effects;
    expect(armed).toContainEqual({ type: "startTimer", timer: "historyRecord", ms: recordDelayMs });
    const restoring = after(change({ padding: 3 }), recorded, undo);
    const later = run(restoring, { type: "toggleDark" }).effects;
    expect(later).toContainEqual({ type: "startTimer", timer: "historyRestoring", ms: restoringWindowMs });
    expect(run(after(), { type: "toggleDark" }).effects).toEqual([]);
  });
});

describe("undo history in the store, on its timers", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  function store() {
    const deps = {
      newFileName: () => "captura_new",
      readLists: () => editorWith().lists,
    } as unknown as EditorDeps;
    return createEditorStore(editorWith({ image: "img", hasCapture: true }), deps);
  }

  it("a slider drag becomes one entry 200 ms after its last change", () => {
    const s = store();
    for (let shadow = 41; shadow <= 60; shadow++) {
      s.dispatch({ type: "setParam", key: "shadow", value: shadow });
      vi.advanceTimersByTime(50);
    }
    vi.advanceTimersByTime(recordDelayMs - 50 - 1);
    expect(historyFlags(s.getState().history).canUndo).toBe(false);
    vi.advanceTimersByTime(1);
    expect(s.getState().history.entries).toHaveLength(2);
    s.dispatch({ type: "undo" });
    expect(s.getState().params.shadow).toBe(40);
  });

  it("recording resumes 300 ms after the last action that followed an undo", () => {
    const s = store();
    s.dispatch({ type: "setParam", key: "padding", value: 20 });
    vi.advanceTimersByTime(1000);
    s.dispatch({ type: "undo" });
    vi.advanceTimersByTime(200);
    s.dispatch({ type: "toggleDark" });
    vi.advanceTimersByTime(restoringWindowMs - 1);
    s.dispatch({ type: "setParam", key: "padding", value: 25 });
    vi.advanceTimersByTime(1000);
    expect(s.getState().history.entries).toHaveLength(2);
    vi.advanceTimersByTime(restoringWindowMs);
    s.dispatch({ type: "setParam", key: "padding", value: 26 });
    vi.advanceTimersByTime(recordDelayMs);
    expect(historyFlags(s.getState().history)).toEqual({ canUndo: true, canRedo: false });
    expect(s.getState().history.entries.map((p) => p.padding)).toEqual([16, 26]);
    s.dispose();
  });
});
