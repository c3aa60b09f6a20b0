import { describe, expect, it } from "vitest";
import { defaultEditParams } from "../edit/params";
import type { EditorAction } from "./actions";
import type { EditorState, ToolId } from "./state";
import { editorWith, run } from "./test-fixtures";

const withDevice = { ...defaultEditParams(), mockupDevice: "iphone-15" as const };

describe("tool switch", () => {
  it.each<[string, Partial<EditorState>, ToolId, { tool: ToolId; question: boolean; crop: boolean }]>([
    ["crop with a picture opens the dialog, the tool stays", { image: "x", tool: "templates" }, "crop", { tool: "templates", question: false, crop: true }],
    ["crop without a picture does nothing", { tool: "canvas" }, "crop", { tool: "canvas", question: false, crop: false }],
    ["leaving the mockup tool with a device asks", { image: "x", tool: "mockup", params: withDevice }, "templates", { tool: "mockup", question: true, crop: false }],
    ["leaving it through crop asks nothing", { image: "x", tool: "mockup", params: withDevice }, "crop", { tool: "mockup", question: false, crop: true }],
    ["leaving it without a device switches", { tool: "mockup" }, "word", { tool: "word", question: false, crop: false }],
    ["any other switch", { tool: "canvas" }, "codesnippet", { tool: "codesnippet", question: false, crop: false }],
  ])("%s", (_name, start, tool, expected) => {
    const s = run(editorWith(start), { type: "selectTool", tool }).state;
    expect({ tool: s.tool, question: s.dialogs.removeMockupOpen, crop: s.dialogs.cropOpen }).toEqual(expected);
  });

  it("remove drops the device and goes to the chosen tool; cancel keeps both", () => {
    const asking = run(editorWith({ tool: "mockup", params: withDevice }), { type: "selectTool", tool: "templates" }).state;
    const removed = run(asking, { type: "removeMockupAnswer", remove: true }).state;
    expect(removed).toMatchObject({ tool: "templates", params: { mockupDevice: null } });
    expect(removed.dialogs.removeMockupOpen).toBe(false);
    const kept = run(asking, { type: "removeMockupAnswer", remove: false }).state;
    expect(kept).toMatchObject({ tool: "mockup", params: { mockupDevice: "iphone-15" } });
  });

  it("closing the crop dialog makes canvas the tool and keeps a set device", () => {
    const s = run(editorWith({ image: "x", tool: "mockup", params: withDevice }), { type: "selectTool", tool: "crop" }, { type: "cropClosed" }).state;
    expect(s).toMatchObject({ tool: "canvas", params: { mockupDevice: "iphone-15" } });
    expect(s.dialogs.cropOpen).toBe(false);
  });
});

describe("reset", () => {
  const edited = () => editorWith({ params: { ...defaultEditParams(), shadow: 80, mockupColor: "gold" } });

  it("with the question switched off resets at once, keeping the frame colour", () => {
    const s = run(edited(), { type: "requestReset", confirmOff: true }).state;
    expect(s.params).toEqual({ ...defaultEditParams(), mockupColor: "gold" });
    expect(s.dialogs.resetOpen).toBe(false);
  });

  it.each<[string, EditorAction[], { shadow: number; open: boolean; writesOff: boolean }]>([
    ["reset all", [{ type: "resetAnswer", confirm: true }], { shadow: 40, open: false, writesOff: false }],
    ["reset all with don't ask again", [{ type: "setResetDontAsk", value: true }, { type: "resetAnswer", confirm: true }], { shadow: 40, open: false, writesOff: true }],
    ["cancel with the box ticked", [{ type: "setResetDontAsk", value: true }, { type: "resetAnswer", confirm: false }], { shadow: 80, open: false, writesOff: false }],
  ])("the question: %s", (_name, answers, expected) => {
    const { state, effects } = run(edited(), { type: "requestReset", confirmOff: false }, ...answers);
    expect({
      shadow: state.params.shadow,
      open: state.dialogs.resetOpen,
      writesOff: effects.some((e) => e.type === "writeResetConfirmOff"),
    }).toEqual(expected);
  });

  it("the box starts cleared every time the question opens", () => {
    const ticked = run(edited(), { type: "requestReset", confirmOff: false }, { type: "setResetDontAsk", value: true }, { type: "resetAnswer", confirm: false }).state;
    expect(run(ticked, { type: "requestReset", confirmOff: false }).state.dialogs.resetDontAsk).toBe(false);
  });
});

describe("dialogs that need a picture", () => {
  it.each<[EditorAction, (s: EditorState) => unknown]>([
    [{ type: "openExport" }, (s) => s.dialogs.exportOpen],
    [{ type: "openContextMenu", at: { x: 3, y: 4 } }, (s) => s.contextMenu],
  ])("%o opens only with a picture", (action, read) => {
    expect(read(run(editorWith(), action).state)).toBeFalsy();
    expect(read(run(editorWith({ image: "x" }), action).state)).toBeTruthy();
  });
});
