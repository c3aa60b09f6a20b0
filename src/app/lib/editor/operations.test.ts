import { describe, expect, it, vi } from "vitest";
import { defaultEditParams } from "../edit/params";
import type { EditorAction } from "./actions";
import {
  copyImage,
  dataUrlBytes,
  deliverExport,
  exportTitle,
  saveEdit,
  saveMock,
  type ExportTarget,
  type OperationDeps,
} from "./operations";
import { emptyLists, type EditorState } from "./state";
import { editorWith } from "./test-fixtures";

const png = "data:image/png;base64,iVBORw0KGgo=";

function ops(state: Partial<EditorState>, render: () => Promise<string | null>) {
  const actions: EditorAction[] = [];
  const deps: OperationDeps = {
    getState: () => editorWith(state),
    dispatch: (a) => actions.push(a),
    render: vi.fn(render),
    addEdit: vi.fn(async () => ({}) as never),
    addMock: vi.fn(async () => ({}) as never),
    readLists: () => emptyLists,
  };
  const toasts = () => actions.flatMap((a) => (a.type === "toast" ? [a.toast] : []));
  return { deps, toasts };
}

describe("export title", () => {
  // The file name is made from the title by the export itself (see edited-image.test.ts).
  it.each([
    ["shot.final.png", "shot.final"],
    ["captura_20250307_091502", "captura_20250307_091502"],
    ["a/b.c/d", "a/b.c/d"],
    ["name.", "name."],
  ])("%s gives the title %s", (fileName, title) => {
    expect(exportTitle(fileName)).toBe(title);
  });
});

describe("delivering an export", () => {
  function target(folder: string | null, save: () => Promise<void>) {
    return { saveFolder: () => folder, saveImageFile: vi.fn(save), download: vi.fn() } satisfies ExportTarget;
  }

  it.each<[string, string | null, boolean, { saved: boolean; downloaded: boolean; toast: object }]>([
    ["folder set and writable", "/pics", true, { saved: true, downloaded: false, toast: { key: "savedTo", extra: "/pics" } }],
    ["folder set but the save fails", "/missing", false, { saved: true, downloaded: true, toast: { key: "exportedAs", extra: "JPEG" } }],
    ["no folder", null, true, { saved: false, downloaded: true, toast: { key: "exportedAs", extra: "JPEG" } }],
  ])("%s", async (_name, folder, works, expected) => {
    vi.spyOn(console, "warn").mockImplementation(() => {});
    const t = target(folder, () => (works ? Promise.resolve() : Promise.reject(new Error("Failed to save image"))));
    const actions: EditorAction[] = [];
    await deliverExport({ dispatch: (a) => actions.push(a) }, t, "jpeg", "data:image/jpeg;base64,AA==", "a.jpg");
    expect({
      saved: t.saveImageFile.mock.calls.length > 0,
      downloaded: t.download.mock.calls.length > 0,
      toast: actions.at(-1)?.type === "toast" ? (actions.at(-1) as { toast: object }).toast : null,
    }).toEqual(expected);
    if (expected.downloaded) expect(t.download).toHaveBeenCalledWith("data:image/jpeg;base64,AA==", "a.jpg");
  });
});

describe("save, save mock and copy", () => {
  const picture = { image: "data:orig" };

  it.each<[string, () => Promise<string | null>]>([
    ["a render that gives nothing", async () => null],
    ["a render that fails", async () => Promise.reject(new Error("decode"))],
  ])("%s: save and copy do nothing and say nothing", async (_name, render) => {
    const o = ops(picture, render);
    const writePng = vi.fn(async (png: Promise<Blob>) => void (await png));
    await saveEdit(o.deps);
    await copyImage(o.deps, { writePng });
    expect(o.deps.addEdit).not.toHaveBeenCalled();
    expect(o.toasts()).toEqual([]);
  });

  it("without a picture nothing is rendered", async () => {
    const o = ops({}, async () => png);
    await saveEdit(o.deps);
    await copyImage(o.deps, { writePng: async () => {} });
    expect(o.deps.render).not.toHaveBeenCalled();
  });

  it("save keeps the rendered picture, the original as held and 15 settings, then says Saved", async () => {
    const params = { ...defaultEditParams(), mockupDevice: "imac" as const, padding: 33 };
    const o = ops({ ...picture, params }, async () => png);
    await saveEdit(o.deps);
    const [result, preview, original, saved] = vi.mocked(o.deps.addEdit).mock.calls[0]!;
    expect([result, preview, original]).toEqual([png, png, "data:orig"]);
    expect(Object.keys(saved)).toHaveLength(15);
    expect(saved).toMatchObject({ padding: 33 });
    expect(o.toasts()).toEqual([{ key: "captureSaved" }]);
  });

  it("a save the storage refuses is told, never called Saved", async () => {
    vi.spyOn(console, "warn").mockImplementation(() => {});
    const o = ops(picture, async () => png);
    vi.mocked(o.deps.addEdit).mockRejectedValue(new Error("full"));
    await saveEdit(o.deps);
    expect(o.toasts()).toEqual([{ key: "saveImageError" }]);
  });

  it("a mock is saved without a preview when the render gives nothing", async () => {
    const params = { ...defaultEditParams(), mockupDevice: "iphone-15" as const, mockupColor: "gold" as const };
    const o = ops({ ...picture, params }, async () => null);
    await saveMock(o.deps);
    expect(o.deps.addMock).toHaveBeenCalledWith("data:orig", null, "iphone-15", "gold");
  });

  it("copy writes the PNG's own bytes; a refused write says Copy error", async () => {
    const o = ops(picture, async () => png);
    let written: Blob | null = null;
    await copyImage(o.deps, { writePng: async (b) => void (written = await b) });
    expect(written!.type).toBe("image/png");
    expect(new Uint8Array(await written!.arrayBuffer())).toEqual(dataUrlBytes(png).bytes);
    expect(Array.from(dataUrlBytes(png).bytes.slice(0, 4))).toEqual([0x89, 0x50, 0x4e, 0x47]);
    vi.spyOn(console, "warn").mockImplementation(() => {});
    await copyImage(o.deps, { writePng: () => Promise.reject(new DOMException("denied", "NotAllowedError")) });
    expect(o.toasts()).toEqual([{ key: "copiedToClipboard" }, { key: "copyError" }]);
  });
});
