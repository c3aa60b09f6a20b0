// The editor's hooks: each ties one React-free piece (history, autosave, native events, paste,
// theme) to the page's renders and listeners.

import { useEffect, useMemo, useState, type RefObject } from "react";
import { listen } from "../lib/desktop";
import { claimDisplayCopy, displayCopiesWork, prepareDisplayCopies, receiveDisplayCopy } from "../lib/display";
import type { EditParams } from "../lib/edit/params";
import { Autosave, historyFlags, type EditorAction, type History, type HistoryFlags } from "../lib/editor";
import { onFlush, saveEditState, setCurrentCapture, storageKeys } from "../lib/storage";
import { pictureDataUrl } from "./picture-intake";
import { afterNextPaint, writeSetting } from "./services";

export interface UndoRedo extends HistoryFlags {
  handleUndo(): void;
  handleRedo(): void;
}

/** The header's undo and redo: the store's history, read and moved by actions. */
export function useUndoRedo(history: History, dispatch: (action: EditorAction) => void): UndoRedo {
  const { canUndo, canRedo } = historyFlags(history);
  return useMemo(
    () => ({
      canUndo,
      canRedo,
      handleUndo: () => dispatch({ type: "undo" }),
      handleRedo: () => dispatch({ type: "redo" }),
    }),
    [canUndo, canRedo, dispatch],
  );
}

function useLatest<T>(value: T): RefObject<T> {
  const [ref] = useState(() => ({ current: value }));
  ref.current = value;
  return ref;
}

/** Stores the picture at every change and the edit state 300 ms after the last change. */
export function useAutosave(
  image: string | null,
  params: EditParams,
  dark: boolean,
  onFailure: (error: unknown) => void,
): void {
  const failureRef = useLatest(onFailure);
  const [autosave] = useState(
    () =>
      new Autosave({
        setCurrentCapture,
        saveEditState,
        onFailure: (e) => failureRef.current(e),
        afterPaint: afterNextPaint,
      }),
  );
  useEffect(() => {
    // Quitting writes what is still waiting first.
    const stopFlushing = onFlush(() => autosave.flush());
    return () => {
      stopFlushing();
      autosave.dispose();
    };
  }, [autosave]);
  useEffect(() => autosave.observe(image, params, dark), [autosave, image, params, dark]);
}

/** The class "dark" on the root element and its stored mirror, after the first render and every change. */
export function useDarkClass(dark: boolean): void {
  useEffect(() => {
    document.documentElement.classList.toggle("dark", dark);
    writeSetting(storageKeys.darkMode, dark ? "1" : "0");
  }, [dark]);
}

/** The host's capture events, from the editor's mount to its unmount. */
export function useCaptureEvents(dispatch: (action: EditorAction) => void): void {
  useEffect(() => {
    let stopped = false;
    const unlisteners: (() => void)[] = [];
    const keep = (pending: Promise<() => void>) =>
      pending
        .then((unlisten) => (stopped ? unlisten() : unlisteners.push(unlisten)))
        .catch((error: unknown) => console.warn("[editor] cannot listen for captures:", error));
    keep(
      listen("capture-result", (payload) => {
        const url = typeof payload?.url === "string" ? payload.url : "";
        claimDisplayCopy(url);
        dispatch({ type: "captureResult", url, background: payload?.background === true });
      }),
    );
    keep(listen("capture-cancelled", () => dispatch({ type: "captureCancelled" })));
    // The host's copy of each picture for the preview, where the preview shows copies.
    if (displayCopiesWork()) keep(listen("capture-display-copy", receiveDisplayCopy));
    // A picture is about to come: its display copy's worker starts while the user drags.
    keep(listen("capture-overlay-open", () => prepareDisplayCopies()));
    return () => {
      stopped = true;
      for (const unlisten of unlisteners) unlisten();
    };
  }, [dispatch]);
}

export function isEditableTarget(target: EventTarget | null): boolean {
  if (!(target instanceof Element)) return false;
  return target.closest("input, textarea, [contenteditable='true']") !== null;
}

export { readFileAsDataUrl } from "./picture-intake";

/**
 * The first image of a paste. The web view may show no items at all for an image another
 * program put on the clipboard; the asynchronous clipboard then still has it.
 */
async function clipboardImageFallback(): Promise<Blob | null> {
  if (!navigator.clipboard?.read) return null;
  try {
    for (const item of await navigator.clipboard.read()) {
      const type = item.types.find((t) => t.startsWith("image/"));
      if (type) return await item.getType(type);
    }
  } catch (error) {
    console.warn("[editor] clipboard read failed:", error);
  }
  return null;
}

/** Paste of an image anywhere in the window but in a text field. */
export function usePasteImage(onImage: (dataUrl: string) => void): void {
  const onImageRef = useLatest(onImage);
  useEffect(() => {
    const onPaste = (event: ClipboardEvent) => {
      if (isEditableTarget(event.target)) return;
      const items = event.clipboardData ? Array.from(event.clipboardData.items) : [];
      let file: Blob | null = null;
      let sawImage = false;
      for (const item of items) {
        if (!item.type.startsWith("image/")) continue;
        if (!sawImage) event.preventDefault();
        sawImage = true;
        file = item.getAsFile();
        if (file) break;
      }
      // Text only: nothing to take. No items at all: the image may still be on the clipboard.
      if (!sawImage && items.length > 0) return;
      const source = sawImage ? Promise.resolve(file) : clipboardImageFallback();
      void source.then(async (blob) => {
        if (!blob) return;
        const dataUrl = await pictureDataUrl(blob);
        if (dataUrl) onImageRef.current(dataUrl);
      });
    };
    window.addEventListener("paste", onPaste);
    return () => window.removeEventListener("paste", onPaste);
  }, [onImageRef]);
}
