// The editor's work effects: rendering the edit and putting it somewhere (the edited and mockups
// lists, the clipboard, a file, the templates), the lists' deletes, save all and PDF. Each runs
// on the state as it is when it runs and reports its outcome back to the store as actions, so
// every toast is the store's.

import type { EditParams } from "../edit/params";
import type { SaveAllFile } from "../gallery/save-all";
import type { TemplateItem } from "../storage";
import type { EditorAction, EditorEffect, ItemList } from "./actions";
import {
  copyImage,
  deliverExport,
  saveEdit,
  saveEditedImage,
  saveMock,
  type ClipboardTarget,
  type ExportRequest,
  type ExportTarget,
  type OperationDeps,
} from "./operations";
import type { EditorLists, EditorState } from "./state";

/** What is rendered: the picture and its settings. */
export type RenderSource = Pick<EditorState, "image" | "params">;

export interface EditorWork {
  /** The rendered edit as a PNG data URL at the scale; null when rendering gave nothing. */
  render(source: RenderSource, scale: number): Promise<string | null>;
  addEdit: OperationDeps["addEdit"];
  addMock: OperationDeps["addMock"];
  clipboard: ClipboardTarget;
  /**
   * Renders and encodes one export and hands it to `deliver`; nothing without a picture or when
   * the render gives nothing; rejects when rendering or encoding failed.
   */
  exportImage(
    source: RenderSource,
    request: ExportRequest,
    deliver: (dataUrl: string, fileName: string) => Promise<void>,
  ): Promise<void>;
  exportTarget: ExportTarget;
  addTemplate(name: string, preview: string, params: EditParams): Promise<TemplateItem>;
  /** Removes the item with that id from the stored list; an id no longer there changes nothing. */
  removeItem(list: ItemList, id: string): void;
  renameTemplate(id: string, name: string): void;
  downloadAll(files: readonly SaveAllFile[]): Promise<void>;
  /** Builds the PDF and lets the web view download it; false when a picture cannot be decoded. */
  exportPdf(items: readonly { dataUrl: string }[], title: string): Promise<unknown>;
}

export type WorkEffect = Extract<
  EditorEffect,
  { type: "saveEdit" | "saveMock" | "copy" | "export" | "saveTemplate" | "renameTemplate" | "deleteItem" | "downloadAll" | "exportPdf" }
>;

const workTypes: ReadonlySet<string> = new Set<WorkEffect["type"]>([
  "saveEdit",
  "saveMock",
  "copy",
  "export",
  "saveTemplate",
  "renameTemplate",
  "deleteItem",
  "downloadAll",
  "exportPdf",
]);

export function isWorkEffect(effect: EditorEffect): effect is WorkEffect {
  return workTypes.has(effect.type);
}

export interface WorkContext {
  getState(): EditorState;
  dispatch(action: EditorAction): void;
  readLists(): EditorLists;
}

/** Runs one work effect; resolves when it and its report are done (tests wait for it). */
export async function runWork(effect: WorkEffect, work: EditorWork, ctx: WorkContext): Promise<void> {
  const ops: OperationDeps = {
    getState: ctx.getState,
    dispatch: ctx.dispatch,
    render: (scale) => work.render(ctx.getState(), scale),
    addEdit: work.addEdit,
    addMock: work.addMock,
    readLists: ctx.readLists,
  };
  const reread = (list: ItemList) => ctx.dispatch({ type: "listsRead", lists: { [list]: ctx.readLists()[list] } });
  switch (effect.type) {
    case "saveEdit":
      return effect.announce ? saveEdit(ops) : void (await saveEditedImage(ops));
    case "saveMock":
      return saveMock(ops);
    case "copy":
      return copyImage(ops, work.clipboard);
    case "export": {
      const { request } = effect;
      try {
        await work.exportImage(ctx.getState(), request, (dataUrl, fileName) =>
          deliverExport(ops, work.exportTarget, request.format, dataUrl, fileName),
        );
      } catch (error) {
        console.warn("[editor] export failed:", error);
        ctx.dispatch({ type: "exportEnded", ok: false });
        return;
      }
      ctx.dispatch({ type: "exportEnded", ok: true });
      return;
    }
    case "saveTemplate": {
      let preview: string | null;
      try {
        preview = await work.render(ctx.getState(), 1);
      } catch {
        return;
      }
      // Nothing rendered: the dialog stays open and nothing is said.
      if (!preview) return;
      try {
        await work.addTemplate(effect.name, preview, ctx.getState().params);
      } catch (error) {
        console.warn("[editor] template not saved:", error);
        return;
      }
      ctx.dispatch({ type: "templateSaved", templates: ctx.readLists().templates });
      return;
    }
    case "renameTemplate":
      work.renameTemplate(effect.id, effect.name);
      return reread("templates");
    case "deleteItem":
      work.removeItem(effect.list, effect.id);
      return reread(effect.list);
    case "downloadAll":
      await work.downloadAll(effect.files);
      return;
    case "exportPdf":
      // A picture that cannot be decoded makes no document; nothing is shown.
      await work.exportPdf(effect.items, effect.title).catch((error: unknown) => {
        console.warn("[gallery] PDF not made:", error);
      });
      return;
  }
}
