import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { defaultEditParams, type EditParams } from "../edit/params";
import type { EditItem, MockItem, TemplateItem } from "../storage";
import type { EditorAction } from "./actions";
import type { ExportRequest } from "./operations";
import { emptyLists, type EditorLists, type EditorState } from "./state";
import { createEditorStore, type EditorDeps } from "./store";
import { editorWith } from "./test-fixtures";
import type { EditorWork } from "./work";

// Every work action through the real store: the work is faked, the outcome is read from the
// state (toasts, lists, dialogs) the store holds afterwards.

const rendered = "data:image/png;base64,iVBORw0KGgo=";
const picture = "data:image/png;base64,orig";

type Render = () => Promise<string | null>;
const gives = (url: string | null): Render => async () => url;
const fails: Render = async () => Promise.reject(new Error("cannot decode"));

function setup(state: Partial<EditorState> = {}, change: Partial<EditorWork> = {}, render: Render = gives(rendered)) {
  const stored: EditorLists = { ...emptyLists };
  const work = {
    render: vi.fn(render),
    addEdit: vi.fn(async () => {
      stored.edits = [{ id: "e1" } as EditItem, ...stored.edits];
      return stored.edits[0]!;
    }),
    addMock: vi.fn(async () => {
      stored.mocks = [{ id: "m1" } as MockItem, ...stored.mocks];
      return stored.mocks[0]!;
    }),
    clipboard: { writePng: vi.fn(async (png: Promise<Blob>) => void (await png)) },
    exportImage: vi.fn(async (_source, request: ExportRequest, deliver: (d: string, f: string) => Promise<void>) => {
      const url = await render();
      if (url) await deliver(url, `${request.title}.${request.format === "jpeg" ? "jpg" : request.format}`);
    }),
    exportTarget: { saveFolder: vi.fn(() => null as string | null), saveImageFile: vi.fn(async () => {}), download: vi.fn() },
    addTemplate: vi.fn(async (name: string) => {
      stored.templates = [{ id: "t1", name } as TemplateItem, ...stored.templates];
      return stored.templates[0]!;
    }),
    removeItem: vi.fn((list: keyof EditorLists, id: string) => {
      (stored as unknown as Record<string, { id: string }[]>)[list] = stored[list].filter((item) => item.id !== id);
    }),
    renameTemplate: vi.fn(),
    downloadAll: vi.fn(async () => {}),
    exportPdf: vi.fn(async () => true),
    ...change,
  } satisfies EditorWork;
  const deps = {
    newFileName: () => "captura_20250307_091502",
    readLists: () => stored,
    work,
  } as Partial<EditorDeps> as EditorDeps;
  const store = createEditorStore(editorWith({ image: picture, hasCapture: true, ...state }), deps);
  const send = async (...actions: EditorAction[]) => {
    for (const action of actions) store.dispatch(action);
    await store.whenIdle();
  };
  return { store, work, stored, send, toast: () => store.getState().toast };
}

beforeEach(() => vi.spyOn(console, "warn").mockImplementation(() => {}));
afterEach(() => vi.restoreAllMocks());

const withDevice: EditParams = { ...defaultEditParams(), mockupDevice: "iphone-15", mockupColor: "gold" };

describe("save: the header and the context menu are one action", () => {
  it.each<[string, "header" | "contextMenu", EditParams, Render, { toast: string | null; edits: number; mocks: number }]>([
    ["header, rendered", "header", defaultEditParams(), gives(rendered), { toast: "captureSaved", edits: 1, mocks: 0 }],
    ["header, nothing rendered", "header", defaultEditParams(), gives(null), { toast: null, edits: 0, mocks: 0 }],
    ["header, render fails", "header", defaultEditParams(), fails, { toast: null, edits: 0, mocks: 0 }],
    ["header with a device still saves an edit", "header", withDevice, gives(rendered), { toast: "captureSaved", edits: 1, mocks: 0 }],
    ["menu, no device: an edit, silently", "contextMenu", defaultEditParams(), gives(rendered), { toast: null, edits: 1, mocks: 0 }],
    ["menu, no device, nothing rendered", "contextMenu", defaultEditParams(), gives(null), { toast: null, edits: 0, mocks: 0 }],
    ["menu, device: a mock, silently", "contextMenu", withDevice, gives(rendered), { toast: null, edits: 0, mocks: 1 }],
    ["menu, device, nothing rendered: the mock is saved all the same", "contextMenu", withDevice, gives(null), { toast: null, edits: 0, mocks: 1 }],
    ["menu, device, render fails: nothing", "contextMenu", withDevice, fails, { toast: null, edits: 0, mocks: 0 }],
  ])("%s", async (_name, from, params, render, expected) => {
    const t = setup({ params }, {}, render);
    await t.send({ type: "save", from });
    expect({
      toast: t.toast()?.key ?? null,
      edits: t.store.getState().lists.edits.length,
      mocks: t.store.getState().lists.mocks.length,
    }).toEqual(expected);
  });

  it("an edit keeps the rendered picture, the original and the settings; a mock the unedited picture and its device", async () => {
    const edit = setup({ params: { ...defaultEditParams(), padding: 12 } });
    await edit.send({ type: "save", from: "header" });
    expect(edit.work.addEdit).toHaveBeenCalledWith(rendered, rendered, picture, expect.objectContaining({ padding: 12 }));
    const mock = setup({ params: withDevice }, {}, gives(null));
    await mock.send({ type: "save", from: "contextMenu" });
    expect(mock.work.addMock).toHaveBeenCalledWith(picture, null, "iphone-15", "gold");
  });

  it.each([
    ["an edit", "header", defaultEditParams(), { addEdit: vi.fn(async () => Promise.reject(new Error("full"))) }],
    ["a mock", "contextMenu", withDevice, { addMock: vi.fn(async () => Promise.reject(new Error("full"))) }],
  ] as const)("storing %s fails: the toast tells it and no list changes", async (_name, from, params, change) => {
    const t = setup({ params }, change);
    await t.send({ type: "save", from });
    expect(t.toast()?.key).toBe("saveImageError");
    expect(t.store.getState().lists).toEqual(emptyLists);
  });

  it("without a picture nothing is rendered or saved", async () => {
    const t = setup({ image: null, hasCapture: false });
    await t.send({ type: "save", from: "header" }, { type: "save", from: "contextMenu" }, { type: "copy" });
    expect(t.work.render).not.toHaveBeenCalled();
    expect(t.toast()).toBeNull();
  });

  it("two saves in a row are two entries", async () => {
    const t = setup();
    await t.send({ type: "save", from: "header" }, { type: "save", from: "header" });
    expect(t.work.addEdit).toHaveBeenCalledTimes(2);
  });
});

describe("copy", () => {
  it.each<[string, Render, Partial<EditorWork>, string | null]>([
    ["written", gives(rendered), {}, "copiedToClipboard"],
    ["nothing rendered", gives(null), {}, null],
    ["render fails", fails, {}, null],
    ["the clipboard refuses", gives(rendered), { clipboard: { writePng: async () => Promise.reject(new Error("denied")) } }, "copyError"],
  ])("%s", async (_name, render, change, toast) => {
    const t = setup({}, change, render);
    await t.send({ type: "copy" });
    expect(t.toast()?.key ?? null).toBe(toast);
  });
});

describe("export", () => {
  const request: ExportRequest = { format: "jpeg", scale: 2, quality: 80, title: "shot" };
  const open = { dialogs: { ...editorWith().dialogs, exportOpen: true } };

  it.each<[string, string | null, boolean, Render, { toast: object | null; open: boolean; downloaded: boolean }]>([
    ["into the capture folder", "/pics", true, gives(rendered), { toast: { key: "savedTo", extra: "/pics" }, open: false, downloaded: false }],
    ["the folder save fails: downloaded", "/missing", false, gives(rendered), { toast: { key: "exportedAs", extra: "JPEG" }, open: false, downloaded: true }],
    ["no folder: downloaded", null, true, gives(rendered), { toast: { key: "exportedAs", extra: "JPEG" }, open: false, downloaded: true }],
    ["nothing rendered: the dialog closes silently", "/pics", true, gives(null), { toast: null, open: false, downloaded: false }],
    ["render fails: the dialog stays open", "/pics", true, fails, { toast: null, open: true, downloaded: false }],
  ])("%s", async (_name, folder, saves, render, expected) => {
    const exportTarget = {
      saveFolder: () => folder,
      saveImageFile: vi.fn(async () => (saves ? undefined : Promise.reject(new Error("Failed to save image")))),
      download: vi.fn(),
    };
    const t = setup(open, { exportTarget }, render);
    await t.send({ type: "export", request });
    const { dialogs } = t.store.getState();
    expect({ toast: t.toast(), open: dialogs.exportOpen, downloaded: exportTarget.download.mock.calls.length > 0 }).toEqual(expected);
    expect(dialogs.exportBusy).toBe(false);
    if (expected.downloaded) expect(exportTarget.download).toHaveBeenCalledWith(rendered, "shot.jpg");
  });

  it("is busy while it runs and takes no second request meanwhile", async () => {
    let finish = () => {};
    const exportImage = vi.fn(() => new Promise<void>((resolve) => (finish = resolve)));
    const t = setup(open, { exportImage });
    t.store.dispatch({ type: "export", request });
    t.store.dispatch({ type: "export", request });
    expect(t.store.getState().dialogs.exportBusy).toBe(true);
    expect(exportImage).toHaveBeenCalledOnce();
    finish();
    await t.store.whenIdle();
    expect(t.store.getState().dialogs).toMatchObject({ exportOpen: false, exportBusy: false });
  });
});

describe("templates", () => {
  it("save: the trimmed name, the render and the settings as they are; then the list, the closed dialog and the toast", async () => {
    const t = setup({ params: { ...defaultEditParams(), padding: 12 } });
    await t.send({ type: "openTemplateSave" }, { type: "setTemplateSaveText", text: "  Slides " }, { type: "confirmTemplateSave" });
    expect(t.work.addTemplate).toHaveBeenCalledWith("Slides", rendered, expect.objectContaining({ padding: 12 }));
    expect(t.store.getState().lists.templates.map((x) => x.name)).toEqual(["Slides"]);
    expect(t.store.getState().templates).toMatchObject({ saveOpen: false, saveText: "" });
    expect(t.toast()?.key).toBe("templateSaved");
  });

  it.each<[string, Render]>([
    ["nothing rendered", gives(null)],
    ["render fails", fails],
  ])("save, %s: the dialog stays open with its name and nothing is said", async (_name, render) => {
    const t = setup({}, {}, render);
    await t.send({ type: "openTemplateSave" }, { type: "setTemplateSaveText", text: "x" }, { type: "confirmTemplateSave" });
    expect(t.work.addTemplate).not.toHaveBeenCalled();
    expect(t.store.getState().templates).toMatchObject({ saveOpen: true, saveText: "x" });
    expect(t.toast()).toBeNull();
  });

  it("a blank name saves under the default file name; cancel keeps the typed name for the next opening", async () => {
    const t = setup();
    await t.send({ type: "openTemplateSave" }, { type: "setTemplateSaveText", text: "kept" }, { type: "cancelTemplateSave" });
    expect(t.store.getState().templates).toMatchObject({ saveOpen: false, saveText: "kept" });
    await t.send({ type: "openTemplateSave" }, { type: "setTemplateSaveText", text: "   " }, { type: "confirmTemplateSave" });
    expect(t.work.addTemplate).toHaveBeenCalledWith("captura_20250307_091502", rendered, expect.anything());
  });

  it("the save dialog opens only with a picture", async () => {
    const t = setup({ image: null, hasCapture: false });
    await t.send({ type: "openTemplateSave" }, { type: "confirmTemplateSave" });
    expect(t.store.getState().templates.saveOpen).toBe(false);
    expect(t.work.render).not.toHaveBeenCalled();
  });

  it("apply sets every field and the active name; the picture stays", async () => {
    const template = { id: "t", name: "Warm", params: withDevice } as TemplateItem;
    const t = setup();
    await t.send({ type: "applyTemplate", template });
    expect(t.store.getState()).toMatchObject({ image: picture, params: withDevice, templates: { activeName: "Warm" } });
  });

  it.each<[string, string, string | null]>([
    ["a new name, trimmed", "  New ", "New"],
    ["a blank name changes nothing", "   ", null],
  ])("rename, %s; the dialog closes", async (_name, text, renamed) => {
    const t = setup();
    const template = { id: "t7", name: "Old" } as TemplateItem;
    await t.send({ type: "openTemplateRename", template });
    expect(t.store.getState().templates.rename).toEqual({ id: "t7", text: "Old" });
    await t.send({ type: "setTemplateRenameText", text }, { type: "confirmTemplateRename" });
    expect(t.store.getState().templates.rename).toBeNull();
    if (renamed) expect(t.work.renameTemplate).toHaveBeenCalledWith("t7", renamed);
    else expect(t.work.renameTemplate).not.toHaveBeenCalled();
  });

  it("delete removes by id and the store's list follows; the active name stays", async () => {
    const t = setup();
    t.stored.templates = [{ id: "a", name: "A" } as TemplateItem, { id: "b", name: "B" } as TemplateItem];
    await t.send({ type: "applyTemplate", template: { id: "a", name: "A", params: defaultEditParams() } as TemplateItem });
    await t.send({ type: "deleteTemplate", id: "a" });
    expect(t.work.removeItem).toHaveBeenCalledWith("templates", "a");
    expect(t.store.getState().lists.templates.map((x) => x.id)).toEqual(["b"]);
    expect(t.store.getState().templates.activeName).toBe("A");
  });
});

describe("galleries", () => {
  it.each([
    ["capturas", "captures"],
    ["editadas", "edits"],
    ["mocks", "mocks"],
  ] as const)("delete in %s removes from %s and the store's list follows", async (gallery, list) => {
    const t = setup();
    (t.stored as unknown as Record<string, unknown>)[list] = [{ id: "x" }, { id: "y" }];
    await t.send({ type: "deleteGalleryItem", gallery, id: "x" });
    expect(t.work.removeItem).toHaveBeenCalledWith(list, "x");
    expect(t.store.getState().lists[list].map((item) => item.id)).toEqual(["y"]);
  });

  it.each([
    ["editadas", ["editada_1.png", "editada_2.png"]],
    ["mocks", ["mock_1.png", "mock_2.png"]],
    ["capturas", null],
  ] as const)("save all in %s downloads every item of the whole list", async (gallery, names) => {
    const items = [
      { id: "a", dataUrl: "data:a", timestamp: 1 },
      { id: "b", dataUrl: "data:b", timestamp: 2 },
    ];
    const lists = { ...emptyLists, captures: items, edits: items as EditItem[], mocks: items as MockItem[] };
    const t = setup({ lists });
    await t.send({ type: "saveAll", gallery });
    if (names === null) expect(t.work.downloadAll).not.toHaveBeenCalled();
    else expect(t.work.downloadAll).toHaveBeenCalledWith(names.map((fileName, i) => ({ dataUrl: items[i]!.dataUrl, fileName })));
  });

  it("the PDF gets the items and title it was asked for; a picture that cannot be decoded says nothing", async () => {
    const t = setup({}, { exportPdf: vi.fn(async () => Promise.reject(new Error("decode"))) });
    await t.send({ type: "exportPdf", items: [{ dataUrl: "data:a" }], title: "Captures" });
    expect(t.work.exportPdf).toHaveBeenCalledWith([{ dataUrl: "data:a" }], "Captures");
    expect(t.toast()).toBeNull();
  });
});
