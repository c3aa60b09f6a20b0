import { describe, expect, it } from "vitest";
import { defaultEditParams } from "../edit/params";
import type { EditorAction } from "./actions";
import type { EditorState } from "./state";
import { editedParams, editorWith, run } from "./test-fixtures";

const old = "data:image/png;base64,OLD";
const url = "data:image/png;base64,NEW";

interface Outcome {
  image: string | null;
  pending: string | null;
  prompt: boolean;
  question: boolean;
  fileName: string;
  /** announceFull of the addCapture effect, or "none". */
  added: boolean | "none";
  view: string;
  toast: string | null;
}

function outcome(start: EditorState, ...actions: EditorAction[]): Outcome {
  const { state, effects } = run(start, ...actions);
  const add = effects.find((e) => e.type === "addCapture");
  return {
    image: state.image,
    pending: state.pendingCapture,
    prompt: state.dialogs.backgroundPrompt,
    question: state.dialogs.activeEdits,
    fileName: state.fileName,
    added: add && add.type === "addCapture" ? add.announceFull : "none",
    view: state.view,
    toast: state.toast?.key ?? null,
  };
}

const clean = () => editorWith({ image: old, hasCapture: true, view: "capturas" });
const edited = () => editorWith({ image: old, hasCapture: true, view: "capturas", params: editedParams() });

const capture = (background: boolean): EditorAction => ({ type: "captureResult", url, background });
const answer = (a: "openEditor" | "later" | "laterMinimize"): EditorAction => ({ type: "promptAnswer", answer: a });
const question = (a: "keepEdits" | "startFresh" | "cancel"): EditorAction => ({ type: "activeEditsAnswer", answer: a });
const paste: EditorAction = { type: "incomingImage", dataUrl: url };

const taken = { image: url, pending: null, prompt: false, question: false, fileName: "captura_new" };
const asked = { image: old, pending: url, question: true, fileName: "captura_old", added: "none" as const };
const untouched = { image: old, pending: null, prompt: false, question: false, fileName: "captura_old" };

describe("intake decisions", () => {
  it.each<[string, () => EditorState, EditorAction[], Partial<Outcome>]>([
    ["capture, no edits: taken, listed quietly, view kept", clean, [capture(false)], { ...taken, added: false, view: "capturas" }],
    ["capture, edits active: the question", edited, [capture(false)], { ...asked, prompt: false, view: "capturas" }],
    ["background capture without edits: the prompt", clean, [capture(true)], { image: old, pending: url, prompt: true, question: false, added: "none" }],
    ["background capture with edits: the prompt first", edited, [capture(true)], { image: old, pending: url, prompt: true, question: false }],
    ["prompt openEditor, no edits: taken, full toast", clean, [capture(true), answer("openEditor")], { ...taken, added: true, view: "capturas" }],
    ["prompt openEditor, edits: then the question", edited, [capture(true), answer("openEditor")], { ...asked, prompt: false }],
    ["prompt later: listed, picture untouched", clean, [capture(true), answer("later")], { ...untouched, added: true }],
    ["prompt laterMinimize: listed, picture untouched", edited, [capture(true), answer("laterMinimize")], { ...untouched, added: true }],
    ["question keepEdits: taken with the edits", edited, [capture(false), question("keepEdits")], { ...taken, added: true }],
    ["question startFresh: taken", edited, [capture(false), question("startFresh")], { ...taken, added: true }],
    ["question cancel: dropped", edited, [capture(false), question("cancel")], { ...untouched, added: "none" }],
    ["paste, no edits: taken, editor view, toast", clean, [paste], { ...taken, added: true, view: "editor", toast: "captureSuccess" }],
    ["paste, edits: the question, view kept, toast", edited, [paste], { ...asked, view: "capturas", toast: "captureSuccess" }],
    ["paste, edits, keepEdits", edited, [paste, question("keepEdits")], { ...taken, added: true, view: "capturas" }],
  ])("%s", (_name, start, actions, expected) => {
    expect(outcome(start(), ...actions)).toMatchObject(expected);
  });

  it("start fresh resets every setting but the frame colour; keep edits keeps them", () => {
    const fresh = run(edited(), capture(false), question("startFresh")).state.params;
    expect(fresh).toEqual({ ...defaultEditParams(), mockupColor: "gold" });
    expect(run(edited(), capture(false), question("keepEdits")).state.params).toEqual(editedParams());
  });

  it.each<[string, string]>([
    ["an empty url", ""],
    ["the url of the last capture", url],
  ])("ignores %s", (_name, second) => {
    const first = run(clean(), capture(false)).state;
    const { state, effects } = run(first, { type: "captureResult", url: second, background: true });
    expect(state).toBe(first);
    expect(effects).toEqual([]);
  });

  it("a newer picture replaces the waiting one; keepEdits without one leaves the question open", () => {
    const second = "data:image/png;base64,SECOND";
    const { state } = run(edited(), capture(false), { type: "incomingImage", dataUrl: second });
    expect(state.pendingCapture).toBe(second);
    const open = run(edited(), { type: "captureCancelled" }, question("keepEdits")).state;
    expect(open.dialogs.activeEdits).toBe(false);
    const waiting = run(edited(), capture(false), { type: "captureCancelled" }, question("keepEdits")).state;
    expect(waiting.dialogs.activeEdits).toBe(true);
    expect(waiting.image).toBe(old);
  });

  it("releases the shortcut latch 500 ms after a capture, at once when it is cancelled", () => {
    expect(run(clean(), capture(false)).effects.slice(0, 2)).toEqual([
      { type: "clearHeldKeys" },
      { type: "releaseLatch", afterMs: 500 },
    ]);
    expect(run(clean(), { type: "captureCancelled" }).effects).toEqual([
      { type: "clearHeldKeys" },
      { type: "releaseLatch", afterMs: 0 },
    ]);
  });

  it("laterMinimize goes to the background after asking for the list entry", () => {
    const { effects } = run(clean(), capture(true), answer("laterMinimize"));
    expect(effects.map((e) => e.type).slice(-2)).toEqual(["addCapture", "sendToBackground"]);
    expect(run(clean(), capture(true), answer("openEditor")).effects.map((e) => e.type)).toContain("showWindow");
  });

  it("the list-full toast only for paths that announce it, and a failed write is told instead", () => {
    const stored = (announceFull: boolean, truncated: boolean, saved = true) =>
      run(clean(), { type: "captureStored", announceFull, truncated, saved }).state.toast?.key ?? null;
    expect(stored(false, true)).toBeNull();
    expect(stored(true, true)).toBe("captureListFull");
    expect(stored(true, false)).toBeNull();
    expect(stored(false, false, false)).toBe("saveImageError");
  });
});

describe("gallery edit, crop and clearing", () => {
  const item = { id: "1", dataUrl: "data:thumb", timestamp: 1 };

  it("without edits loads the picture and shows the editor; mocks bring their device and the mockup tool", () => {
    const cap = run(editorWith({ view: "capturas" }), { type: "galleryEdit", gallery: "capturas", item }).state;
    expect(cap).toMatchObject({ image: "data:thumb", hasCapture: true, view: "editor", fileName: "captura_old" });
    const mock = { ...item, mockupDevice: "iphone-15", mockupColor: "silver" };
    const m = run(editorWith({ view: "mocks" }), { type: "galleryEdit", gallery: "mocks", item: mock }).state;
    expect(m).toMatchObject({ tool: "mockup", view: "editor" });
    expect(m.params).toMatchObject({ mockupDevice: "iphone-15", mockupColor: "silver" });
  });

  it("an edited item brings its original and 15 settings; the device fields stay", () => {
    const saved = { ...defaultEditParams(), padding: 40, bgType: "g3" } as Record<string, unknown>;
    delete saved.mockupDevice;
    delete saved.mockupColor;
    const edit = { ...item, originalDataUrl: "data:orig", editParams: saved as never };
    const start = editorWith({ view: "editadas", params: { ...defaultEditParams(), mockupColor: "white" } });
    const s = run(start, { type: "galleryEdit", gallery: "editadas", item: edit }).state;
    expect(s.image).toBe("data:orig");
    expect(s.params).toMatchObject({ padding: 40, bgType: "g3", mockupColor: "white", mockupDevice: null });
  });

  it("with edits active asks first and keeps the gallery on screen", () => {
    const s = run(edited(), { type: "galleryEdit", gallery: "capturas", item }).state;
    expect(s).toMatchObject({ view: "capturas", pendingCapture: "data:thumb", image: old });
    expect(s.dialogs.activeEdits).toBe(true);
  });

  it("crop keeps the file name and makes canvas the tool; clearing resets and forgets the state", () => {
    const s = run(editorWith({ image: old, tool: "mockup" }), { type: "cropApplied", dataUrl: "data:cropped" }).state;
    expect(s).toMatchObject({ image: "data:cropped", tool: "canvas", fileName: "captura_old" });
    const cleared = run(edited(), { type: "clearImage" });
    expect(cleared.state).toMatchObject({ image: null, hasCapture: false });
    expect(cleared.state.params).toEqual({ ...defaultEditParams(), mockupColor: "gold" });
    expect(cleared.effects).toEqual([{ type: "removeEditState" }]);
  });
});
