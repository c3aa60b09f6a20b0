// Holds the one editor state, runs actions through the reducer and carries out their effects.
// Nothing here knows React: the page subscribes to it, tests drive it with fakes.

import type { EditorAction, EditorEffect } from "./actions";
import { step, type StepContext } from "./reducer";
import type { HistoryTimer } from "./history";
import { isWorkEffect, runWork, type EditorWork, type WorkEffect } from "./work";
import type { EditorLists, EditorState, Toast } from "./state";
import { browserTimers, Debounce, type Timers } from "./timers";
import { trackWrite } from "../storage/pending-writes";

/** How long a toast stays after its text was set. */
export const toastMs = 2200;

export interface CaptureStoreResult {
  truncated: boolean;
  /** False when the list could not be written: the capture is not kept. */
  saved: boolean;
}

export interface EditorDeps extends StepContext {
  addCapture(url: string): Promise<CaptureStoreResult>;
  /** The lists as stored now. */
  readLists(): EditorLists;
  /**
   * A list's record with its pictures read back (the lists' records refer to them); null when
   * the record was removed meanwhile.
   */
  withPictures<T>(record: T): Promise<T | null>;
  /** Shows the window, then focuses it; failures are ignored. */
  showWindow(): Promise<void>;
  sendToBackground(): void;
  removeEditState(): void;
  writeResetConfirmOff(): void;
  /** The in-app shortcut's held keys and capture latch. */
  clearHeldKeys(): void;
  releaseLatch(): void;
  /** Runs work after the next frame is painted (the picture first, its thumbnail later). */
  afterPaint?(work: () => void): void;
  /** The work the actions save, copy, export, templates and galleries start. */
  work: EditorWork;
  timers?: Timers;
}

export type Listener = () => void;

export interface EditorStore {
  getState(): EditorState;
  dispatch(action: EditorAction): void;
  subscribe(listener: Listener): () => void;
  /** Resolves once the work started so far has ended and reported back. */
  whenIdle(): Promise<void>;
  /** Cancels the waiting timers (the toast's, the history's and the shortcut latch's). */
  dispose(): void;
}

export function createEditorStore(initial: EditorState, deps: EditorDeps): EditorStore {
  const timers = deps.timers ?? browserTimers;
  let state = initial;
  const listeners = new Set<Listener>();
  const toastTimer = new Debounce(timers);
  const latchTimers = new Set<ReturnType<Timers["setTimeout"]>>();
  const historyTimers: Record<HistoryTimer, Debounce> = {
    historyRecord: new Debounce(timers),
    historyRestoring: new Debounce(timers),
  };

  function dispatch(action: EditorAction): void {
    const before = state;
    const result = step(state, action, deps);
    state = result.state;
    if (state.toast !== before.toast) watchToast(state.toast);
    if (state !== before) for (const listener of [...listeners]) listener();
    for (const effect of result.effects) run(effect);
  }

  function watchToast(toast: Toast | null): void {
    if (toast === null) {
      toastTimer.cancel();
      return;
    }
    toastTimer.start(toastMs, () => dispatch({ type: "toastExpired", toast }));
  }

  const afterPaint = deps.afterPaint ?? ((work: () => void) => work());

  function storeCapture(url: string, announceFull: boolean): void {
    // Pending until the list is written: a quit waits for it (its thumbnail is made first).
    void trackWrite(deps.addCapture(url))
      .catch((error: unknown) => {
        console.warn("[editor] capture not kept:", error);
        return { truncated: false, saved: false };
      })
      .then(({ truncated, saved }) => {
        dispatch({ type: "listsRead", lists: { captures: deps.readLists().captures } });
        dispatch({ type: "captureStored", truncated, saved, announceFull });
      });
  }

  const running = new Set<Promise<void>>();

  function startWork(effect: WorkEffect): void {
    const ctx = { getState: () => state, dispatch, readLists: deps.readLists };
    const done: Promise<void> = runWork(effect, deps.work, ctx)
      .catch((error: unknown) => console.warn(`[editor] ${effect.type} failed:`, error))
      .finally(() => running.delete(done));
    running.add(done);
  }

  function run(effect: EditorEffect): void {
    if (isWorkEffect(effect)) {
      startWork(effect);
      return;
    }
    switch (effect.type) {
      case "addCapture":
        if (effect.afterPaint) afterPaint(() => storeCapture(effect.url, effect.announceFull));
        else storeCapture(effect.url, effect.announceFull);
        return;
      case "showWindow":
        void deps.showWindow().catch(() => {});
        return;
      case "readGalleryItem": {
        const { edit } = effect;
        const read = deps.withPictures(edit.item).then((item) => {
          // Opened only if the user is still in that gallery: a paste, another view or another
          // item opened meanwhile has taken over.
          if (item && state.view === edit.gallery) dispatch({ type: "galleryEdit", gallery: edit.gallery, item } as EditorAction);
        });
        const done: Promise<void> = read
          .catch((error: unknown) => console.warn("[editor] the item could not be read:", error))
          .finally(() => running.delete(done));
        running.add(done);
        return;
      }
      case "sendToBackground":
        deps.sendToBackground();
        return;
      case "clearHeldKeys":
        deps.clearHeldKeys();
        return;
      case "releaseLatch":
        if (effect.afterMs <= 0) {
          deps.releaseLatch();
          return;
        }
        {
          const id = timers.setTimeout(() => {
            latchTimers.delete(id);
            deps.releaseLatch();
          }, effect.afterMs);
          latchTimers.add(id);
        }
        return;
      case "removeEditState":
        deps.removeEditState();
        return;
      case "writeResetConfirmOff":
        deps.writeResetConfirmOff();
        return;
      case "startTimer": {
        const { timer } = effect;
        historyTimers[timer].start(effect.ms, () => dispatch({ type: "timerFired", timer }));
        return;
      }
    }
  }

  return {
    getState: () => state,
    dispatch,
    async whenIdle() {
      while (running.size > 0) await Promise.all([...running]);
    },
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    dispose() {
      toastTimer.cancel();
      for (const timer of Object.values(historyTimers)) timer.cancel();
      for (const id of latchTimers) timers.clearTimeout(id);
      latchTimers.clear();
    },
  };
}
