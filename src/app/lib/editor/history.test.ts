import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { defaultEditParams, type EditParams } from "../edit/params";
import { EditHistory, historyLimit } from "./history";

/** A stand-in for the editor: settings applied by the history are rendered (observed) again. */
function editor(image: string | null = "img") {
  let params = defaultEditParams();
  let current = image;
  const history: EditHistory = new EditHistory((p) => {
    params = p;
    history.observe(current, params);
  });
  history.observe(current, params);
  return {
    history,
    change(patch: Partial<EditParams>) {
      params = { ...params, ...patch };
      history.observe(current, params);
    },
    setImage(next: string | null) {
      current = next;
      history.observe(current, params);
    },
    get params() {
      return params;
    },
  };
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

const settle = () => vi.advanceTimersByTime(1000);

describe("undo history", () => {
  it("nothing to undo at the start; a burst of changes is one entry 200 ms after it ends", () => {
    const e = editor();
    settle();
    expect(e.history.getFlags()).toEqual({ canUndo: false, canRedo: false });
    for (let shadow = 41; shadow <= 60; shadow++) {
      e.change({ shadow });
      vi.advanceTimersByTime(50);
    }
    vi.advanceTimersByTime(149);
    expect(e.history.getFlags().canUndo).toBe(false);
    vi.advanceTimersByTime(1);
    expect(e.history.getFlags().canUndo).toBe(true);
    expect(e.history.size).toBe(2);
    e.history.undo();
    expect(e.params.shadow).toBe(40);
    expect(e.history.getFlags()).toEqual({ canUndo: false, canRedo: true });
    e.history.redo();
    expect(e.params.shadow).toBe(60);
  });

  it("a new change after undo cuts the redo tail", () => {
    const e = editor();
    e.change({ padding: 20 });
    settle();
    e.change({ padding: 30 });
    settle();
    e.history.undo();
    settle();
    e.change({ padding: 99 });
    settle();
    expect(e.history.size).toBe(3);
    expect(e.history.getFlags()).toEqual({ canUndo: true, canRedo: false });
    e.history.undo();
    expect(e.params.padding).toBe(20);
  });

  it(`keeps the last ${historyLimit} of 55 changes; undo stops at the oldest kept`, () => {
    const e = editor();
    for (let i = 1; i <= 55; i++) {
      e.change({ padding: i });
      settle();
    }
    expect(e.history.size).toBe(historyLimit);
    while (e.history.getFlags().canUndo) e.history.undo();
    expect(e.params.padding).toBe(55 - historyLimit + 1);
  });

  it("a change within 300 ms of an undo gets no entry of its own and redo stays offered", () => {
    const e = editor();
    e.change({ padding: 20 });
    settle();
    e.change({ padding: 30 });
    settle();
    e.history.undo();
    vi.advanceTimersByTime(100);
    e.change({ brightness: 120 });
    settle();
    expect(e.history.size).toBe(3);
    expect(e.history.getFlags().canRedo).toBe(true);
    expect(e.params).toMatchObject({ padding: 20, brightness: 120 });
  });

  it("recording resumes 300 ms after the last render that followed the undo", () => {
    const e = editor();
    e.change({ padding: 20 });
    settle();
    e.history.undo();
    vi.advanceTimersByTime(300);
    e.change({ padding: 25 });
    settle();
    expect(e.history.getFlags()).toEqual({ canUndo: true, canRedo: false });
  });

  it("an image change starts over with one entry and drops a waiting recording", () => {
    const e = editor();
    e.change({ padding: 20 });
    settle();
    e.change({ padding: 21 });
    e.setImage("other");
    settle();
    expect(e.history.size).toBe(1);
    expect(e.history.getFlags()).toEqual({ canUndo: false, canRedo: false });
    e.setImage(null);
    expect(e.history.size).toBe(0);
    expect(e.history.position).toBe(-1);
    e.change({ padding: 5 });
    settle();
    expect(e.history.size).toBe(0);
  });
});
