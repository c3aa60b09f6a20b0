// The work behind the actions that render the current edit and put the result somewhere: the
// edited list, the mockups list, the clipboard, a file. The store runs them as effects (work.ts);
// each reads the editor's state when it runs and reports its outcome by dispatching.

import type { EditParams } from "../edit/params";
import type { ExportFormat } from "../render/edited-image";
import type { EditItem, MockItem, SavedEditParams } from "../storage";
import { savedEditParamKeys } from "../storage/records";
import type { EditorAction } from "./actions";
import type { EditorLists, EditorState } from "./state";

export interface ExportRequest {
  format: ExportFormat;
  scale: number;
  quality: number;
  title: string;
}

export interface OperationDeps {
  getState(): EditorState;
  dispatch(action: EditorAction): void;
  /** The rendered edit as a PNG data URL at the scale, null when rendering gave nothing. */
  render(scale: number): Promise<string | null>;
  addEdit(
    result: string,
    preview: string | null,
    original: string,
    params: SavedEditParams,
  ): Promise<EditItem>;
  addMock(picture: string, preview: string | null, device: string, color: string): Promise<MockItem>;
  readLists(): EditorLists;
}

function savedParams(params: EditParams): SavedEditParams {
  const out: Partial<SavedEditParams> = {};
  for (const key of savedEditParamKeys) (out as Record<string, unknown>)[key] = params[key];
  return out as SavedEditParams;
}

function storageFailed(deps: OperationDeps, error: unknown): void {
  console.warn("[editor] not saved:", error);
  deps.dispatch({ type: "toast", toast: { key: "saveImageError" } });
}

/**
 * Renders at scale 1 and adds an edited entry. Resolves true once it is stored. A render that
 * gives nothing or fails saves nothing and says nothing; a storage failure is told.
 */
export async function saveEditedImage(deps: OperationDeps): Promise<boolean> {
  const { image, params } = deps.getState();
  if (!image) return false;
  let rendered: string | null;
  try {
    rendered = await deps.render(1);
  } catch {
    return false;
  }
  if (!rendered) return false;
  try {
    await deps.addEdit(rendered, rendered, image, savedParams(params));
  } catch (error) {
    storageFailed(deps, error);
    return false;
  }
  deps.dispatch({ type: "listsRead", lists: { edits: deps.readLists().edits } });
  return true;
}

/** The header's save: an edited entry, then the toast "Saved". */
export async function saveEdit(deps: OperationDeps): Promise<void> {
  if (await saveEditedImage(deps)) deps.dispatch({ type: "toast", toast: { key: "captureSaved" } });
}

/** Saves the unedited picture with its device; also when the render gave nothing (no preview). */
export async function saveMock(deps: OperationDeps): Promise<void> {
  const { image, params } = deps.getState();
  if (!image || params.mockupDevice === null) return;
  let rendered: string | null;
  try {
    rendered = await deps.render(1);
  } catch {
    return;
  }
  try {
    await deps.addMock(image, rendered, params.mockupDevice, params.mockupColor);
  } catch (error) {
    storageFailed(deps, error);
    return;
  }
  deps.dispatch({ type: "listsRead", lists: { mocks: deps.readLists().mocks } });
}

/** The PNG's bytes of a base64 data URL, decoded in the page (the policy allows no fetch of data: URLs). */
export function dataUrlBytes(dataUrl: string): { type: string; bytes: Uint8Array<ArrayBuffer> } {
  const match = /^data:([^;,]+)?(;base64)?,(.*)$/s.exec(dataUrl);
  if (!match || !match[2]) throw new Error("not a base64 data URL");
  const binary = atob(match[3]!);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
  return { type: match[1] ?? "application/octet-stream", bytes };
}

export interface ClipboardTarget {
  /**
   * Writes one item of type "image/png". It is handed the picture still being made: the web
   * view takes a clipboard write only while the click that asked for it is current, so the
   * write starts at once and the bytes follow.
   */
  writePng(png: Promise<Blob>): Promise<void>;
}

export async function copyImage(deps: OperationDeps, clipboard: ClipboardTarget): Promise<void> {
  if (!deps.getState().image) return;
  const outcome = { rendered: "pending" as "pending" | "ok" | "nothing" | "failed" };
  const png = deps.render(1).then(
    (url) => {
      if (!url) {
        outcome.rendered = "nothing";
        throw new Error("nothing to copy");
      }
      const { bytes } = dataUrlBytes(url);
      outcome.rendered = "ok";
      return new Blob([bytes], { type: "image/png" });
    },
    (error: unknown) => {
      outcome.rendered = "failed";
      throw error;
    },
  );
  try {
    await clipboard.writePng(png);
    deps.dispatch({ type: "toast", toast: { key: "copiedToClipboard" } });
  } catch (error) {
    // A render that gave nothing or failed stops the copy without a message.
    await png.catch(() => {});
    if (outcome.rendered === "nothing" || outcome.rendered === "failed") return;
    console.warn("[editor] copy failed:", error);
    deps.dispatch({ type: "toast", toast: { key: "copyError" } });
  }
}

/** The export dialog's title for a file name: the name less its last extension. */
export function exportTitle(fileName: string): string {
  return fileName.replace(/\.[^/.]+$/, "");
}

export interface ExportTarget {
  /** The capture folder, when one is set. */
  saveFolder(): string | null;
  /** Writes the file into the folder; rejects with the failure text. */
  saveImageFile(folderPath: string, fileName: string, dataUrl: string): Promise<void>;
  /** Hands the file to the web view's download (a clicked link with a download name). */
  download(dataUrl: string, fileName: string): void;
}

/**
 * Delivers one encoded export: into the capture folder when one is set and the save works, else
 * as a download. The toast says where it went.
 */
export async function deliverExport(
  deps: Pick<OperationDeps, "dispatch">,
  target: ExportTarget,
  format: ExportFormat,
  dataUrl: string,
  fileName: string,
): Promise<void> {
  const folder = target.saveFolder();
  if (folder) {
    try {
      await target.saveImageFile(folder, fileName, dataUrl);
      deps.dispatch({ type: "toast", toast: { key: "savedTo", extra: folder } });
      return;
    } catch (error) {
      console.warn("[editor] saving into the capture folder failed, downloading instead:", error);
    }
  }
  target.download(dataUrl, fileName);
  deps.dispatch({ type: "toast", toast: { key: "exportedAs", extra: format.toUpperCase() } });
}
