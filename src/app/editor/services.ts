// The editor's ties to storage, the host and the web view, gathered in one place so that the
// React-free state module gets them as plain functions.

import { currentWindow, invoke } from "../lib/desktop";
import { afterPictureShown } from "../lib/display";
import { readSetting, writeSetting } from "../lib/settings";
import type { EditorDeps, EditorLists, EditorWork, ExportTarget, ItemList } from "../lib/editor";
import { downloadAll, exportItemsToPdf } from "../lib/gallery";
import { exportEditedImage, renderEditedImage } from "../lib/render";
import { deleteStoredItem, renameStoredTemplate } from "../lib/templates/templates";
import {
  addCapture,
  addEdit,
  addMock,
  addTemplate,
  defaultFileName,
  readList,
  onFlush,
  removeStorage,
  storageKeys,
  type CaptureItem,
  type EditItem,
  type MockItem,
  type TemplateItem,
  withStoredPictures,
} from "../lib/storage";

// Settings are read straight from local storage, not through the read cache.
export { readSetting, writeSetting };

export function readEditorLists(): EditorLists {
  return {
    captures: readList<CaptureItem>(storageKeys.captures),
    edits: readList<EditItem>(storageKeys.edits),
    mocks: readList<MockItem>(storageKeys.mocks),
    templates: readList<TemplateItem>(storageKeys.templates),
  };
}

export interface ShortcutLatch {
  clearHeldKeys(): void;
  releaseLatch(): void;
}

/**
 * How long work for a just-loaded picture waits for the preview to show it at most: the preview
 * may not be on the page (a gallery in front), or the copy may take long on a busy machine.
 */
export const pictureShownLimitMs = 1500;

/**
 * Runs work for a just-loaded picture once the preview shows it and the next frame is painted;
 * a hidden window paints none: then a short wait stands in.
 */
export function afterNextPaint(work: () => void): void {
  let done = false;
  const once = () => {
    if (done) return;
    done = true;
    cancel();
    stopFlushing();
    work();
  };
  // A quit does not wait for the preview: the work starts at once, so what it stores is kept.
  const stopFlushing = onFlush(once);
  const cancel = afterPictureShown(() => {
    requestAnimationFrame(() => setTimeout(once, 0));
    setTimeout(once, 250);
  });
  setTimeout(once, pictureShownLimitMs);
}

/** The preview's nodes the renderer needs for a device frame or an X/Y rotation; absent off screen. */
export interface PreviewNodes {
  contentNode: HTMLElement | null;
  wrapperNode: HTMLElement | null;
}

const listKeys: Record<ItemList, string> = {
  captures: storageKeys.captures,
  edits: storageKeys.edits,
  mocks: storageKeys.mocks,
  templates: storageKeys.templates,
};

/** The editor's work against the real renderer, storage, clipboard, downloads and host. */
export function editorWork(nodes: () => PreviewNodes): EditorWork {
  return {
    render: (source, scale) => renderEditedImage({ ...source, ...nodes() }, scale),
    addEdit,
    addMock,
    clipboard: clipboardTarget,
    exportImage: (source, request, deliver) => exportEditedImage({ ...source, ...nodes() }, request, deliver),
    exportTarget,
    addTemplate,
    removeItem: (list, id) => void deleteStoredItem(listKeys[list], id),
    renameTemplate: (id, name) => void renameStoredTemplate(id, name),
    // The gallery lists' records refer to their pictures: those saved are read when saved.
    downloadAll: async (files) => downloadAll(present(await withStoredPictures(files, ["dataUrl"]))),
    exportPdf: async (items, title) => exportItemsToPdf(present(await withStoredPictures(items, ["dataUrl"])), title),
  };
}

/** The records still there (one removed meanwhile reads as null). */
function present<T>(records: readonly (T | null)[]): T[] {
  return records.filter((record): record is T => record !== null);
}

export function editorDeps(latch: ShortcutLatch, sendToBackground: () => void, nodes: () => PreviewNodes): EditorDeps {
  return {
    newFileName: () => defaultFileName(),
    async addCapture(url) {
      const { truncated, saved } = await addCapture(url);
      return { truncated, saved };
    },
    readLists: readEditorLists,
    // Opening a record needs its picture and, for an edited one, its original.
    withPictures: async (record) => (await withStoredPictures([record], ["dataUrl", "originalDataUrl"]))[0],
    async showWindow() {
      await currentWindow.show().catch(() => {});
      await currentWindow.focus().catch(() => {});
    },
    sendToBackground,
    removeEditState: () => removeStorage(storageKeys.editState),
    writeResetConfirmOff: () => writeSetting(storageKeys.resetConfirm, "off"),
    clearHeldKeys: latch.clearHeldKeys,
    releaseLatch: latch.releaseLatch,
    afterPaint: afterNextPaint,
    work: editorWork(nodes),
  };
}

/** Saves into the capture folder through the host, or downloads through a clicked link. */
export const exportTarget: ExportTarget = {
  saveFolder: () => readSetting(storageKeys.saveFolder) || null,
  async saveImageFile(folderPath, fileName, dataUrl) {
    const failure = await invoke("save_image_file", { folderPath, fileName, dataUrl });
    if (failure) throw new Error(failure);
  },
  download(dataUrl, fileName) {
    const link = document.createElement("a");
    link.href = dataUrl;
    link.download = fileName;
    link.rel = "noopener";
    document.body.appendChild(link);
    link.click();
    link.remove();
  },
};

/** One "image/png" item on the system clipboard. */
export const clipboardTarget = {
  async writePng(png: Promise<Blob>): Promise<void> {
    await navigator.clipboard.write([new ClipboardItem({ "image/png": png })]);
  },
};
