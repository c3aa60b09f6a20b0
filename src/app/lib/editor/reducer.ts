// The one place where the editor's state changes. `step` is pure: it returns the next state and
// the effects to run; the store runs them.

import { defaultEditParams, editParamKeys, hasEdits, type EditParams } from "../edit/params";
import { savedEditParamKeys } from "../storage/records";
import { isStoredPicture } from "../storage/stored-pictures";
import { saveAllFiles, saveAllPrefix } from "../gallery/save-all";
import type { EditorAction, EditorEffect, GalleryEdit, ItemList } from "./actions";
import { endRestoring, followHistory, recordPending, redoHistory, undoHistory } from "./history";
import type { Dialogs, EditorState, GalleryView, TemplateDialogs, Toast } from "./state";

export interface StepContext {
  /** A new default file name from the clock as it is now. */
  newFileName(): string;
}

export interface StepResult {
  state: EditorState;
  effects: EditorEffect[];
}

/** Every field to its default except the frame colour, which is kept for the next device. */
export function resetParams(params: EditParams): EditParams {
  return { ...defaultEditParams(), mockupColor: params.mockupColor };
}

export function sameToast(a: Toast | null, b: Toast | null): boolean {
  return a === b || (a !== null && b !== null && a.key === b.key && a.extra === b.extra);
}

function dialogs(state: EditorState, change: Partial<Dialogs>): EditorState {
  return { ...state, dialogs: { ...state.dialogs, ...change } };
}

function templates(state: EditorState, change: Partial<TemplateDialogs>): EditorState {
  return { ...state, templates: { ...state.templates, ...change } };
}

const galleryList: Record<GalleryView, Exclude<ItemList, "templates">> = { capturas: "captures", editadas: "edits", mocks: "mocks" };

function unchanged(state: EditorState): StepResult {
  return { state, effects: [] };
}

/**
 * Loads a new picture and keeps it in the captures list: the common end of a capture, a paste,
 * a drop and the answers of the two questions.
 */
function takePicture(state: EditorState, url: string, ctx: StepContext, announceFull: boolean): StepResult {
  return {
    state: { ...state, image: url, hasCapture: true, fileName: ctx.newFileName() },
    effects: [{ type: "addCapture", url, announceFull, afterPaint: true }],
  };
}

function galleryEdit(state: EditorState, edit: GalleryEdit): EditorState {
  const loaded = { ...state, hasCapture: true, view: "editor" as const };
  switch (edit.gallery) {
    case "capturas":
      return { ...loaded, image: edit.item.dataUrl };
    case "editadas": {
      const { item } = edit;
      if (!item.editParams) return { ...loaded, params: resetParams(state.params), image: item.dataUrl };
      const params = { ...state.params };
      for (const key of savedEditParamKeys) {
        const value = item.editParams[key];
        if (value !== undefined && value !== null) (params as Record<string, unknown>)[key] = value;
      }
      return { ...loaded, params, image: item.originalDataUrl || item.dataUrl };
    }
    case "mocks": {
      const { item } = edit;
      const params: EditParams = {
        ...state.params,
        mockupDevice: item.mockupDevice as EditParams["mockupDevice"],
        mockupColor: item.mockupColor as EditParams["mockupColor"],
      };
      return { ...loaded, params, image: item.dataUrl, tool: "mockup" };
    }
  }
}

function withParams(state: EditorState, params: EditParams): EditorState {
  return { ...state, params };
}

/**
 * The next state and the effects of one action. The undo history follows every step: it sees
 * what the step did to the picture and the settings (see history.ts).
 */
export function step(state: EditorState, action: EditorAction, ctx: StepContext): StepResult {
  const result = editStep(state, action, ctx);
  // A timer running out is no change the restoring window waits for.
  const changed = result.state !== state && action.type !== "timerFired";
  const followed = followHistory(state, result.state, result.state.history, changed);
  if (followed.history === result.state.history && followed.effects.length === 0) return result;
  return {
    state: { ...result.state, history: followed.history },
    effects: [...result.effects, ...followed.effects],
  };
}

type HistoryAction = Extract<EditorAction, { type: "undo" | "redo" | "timerFired" }>;

/** Undo, redo and the history's timers. */
function historyStep(state: EditorState, action: HistoryAction): StepResult {
  switch (action.type) {
    case "undo":
    case "redo": {
      const moved = action.type === "undo" ? undoHistory(state.history) : redoHistory(state.history);
      if (moved === null) return unchanged(state);
      return unchanged({ ...state, history: moved.history, params: applyAll(state.params, moved.params) });
    }
    case "timerFired": {
      const { history } = state;
      const next = action.timer === "historyRecord" ? recordPending(history) : endRestoring(history);
      return unchanged(next === history ? state : { ...state, history: next });
    }
  }
}

/** All 17 fields from one set of settings, as a new value. */
function applyAll(current: EditParams, from: EditParams): EditParams {
  const params = { ...current };
  for (const key of editParamKeys) (params as Record<string, unknown>)[key] = from[key];
  return params;
}

function editStep(state: EditorState, action: EditorAction, ctx: StepContext): StepResult {
  switch (action.type) {
    case "captureResult": {
      const { url } = action;
      if (!url || url === state.lastCaptureUrl) return unchanged(state);
      const taken: EditorState = { ...state, lastCaptureUrl: url, capturing: false };
      const latch: EditorEffect[] = [{ type: "clearHeldKeys" }, { type: "releaseLatch", afterMs: 500 }];
      if (action.background) {
        return { state: dialogs({ ...taken, pendingCapture: url }, { backgroundPrompt: true }), effects: latch };
      }
      if (hasEdits(state.params)) {
        return { state: dialogs({ ...taken, pendingCapture: url }, { activeEdits: true }), effects: latch };
      }
      const result = takePicture(taken, url, ctx, false);
      return { state: result.state, effects: [...latch, ...result.effects] };
    }

    case "captureCancelled":
      return {
        state: { ...state, capturing: false, pendingCapture: null },
        effects: [{ type: "clearHeldKeys" }, { type: "releaseLatch", afterMs: 0 }],
      };

    case "promptAnswer": {
      const pending = state.pendingCapture;
      const closed = dialogs(state, { backgroundPrompt: false });
      if (action.answer === "openEditor") {
        const effects: EditorEffect[] = [{ type: "showWindow" }];
        if (pending === null) return { state: closed, effects };
        if (hasEdits(state.params)) return { state: dialogs(closed, { activeEdits: true }), effects };
        const result = takePicture({ ...closed, pendingCapture: null, capturing: false }, pending, ctx, true);
        return { state: result.state, effects: [...effects, { type: "clearHeldKeys" }, ...result.effects] };
      }
      const later: EditorState = { ...closed, pendingCapture: null };
      const effects: EditorEffect[] =
        pending === null ? [] : [{ type: "addCapture", url: pending, announceFull: true, afterPaint: false }];
      if (action.answer === "laterMinimize") effects.push({ type: "sendToBackground" });
      return { state: later, effects };
    }

    case "activeEditsAnswer": {
      const pending = state.pendingCapture;
      if (action.answer === "cancel") {
        return {
          state: dialogs({ ...state, capturing: false, pendingCapture: null }, { activeEdits: false }),
          effects: [{ type: "clearHeldKeys" }, { type: "releaseLatch", afterMs: 500 }],
        };
      }
      if (pending === null) return unchanged(state);
      const params = action.answer === "startFresh" ? resetParams(state.params) : state.params;
      const base = dialogs({ ...state, params, pendingCapture: null, capturing: false }, { activeEdits: false });
      const result = takePicture(base, pending, ctx, true);
      return {
        state: result.state,
        effects: [{ type: "clearHeldKeys" }, ...result.effects, { type: "releaseLatch", afterMs: 500 }],
      };
    }

    case "incomingImage": {
      const shown: EditorState = { ...state, toast: showToast(state.toast, { key: "captureSuccess" }) };
      if (hasEdits(state.params)) {
        return { state: dialogs({ ...shown, pendingCapture: action.dataUrl }, { activeEdits: true }), effects: [] };
      }
      return takePicture({ ...shown, view: "editor" }, action.dataUrl, ctx, true);
    }

    case "galleryEdit": {
      const { item } = action;
      // Its pictures are read back first: the lists' records refer to them.
      const pictures = [item.dataUrl, "originalDataUrl" in item ? item.originalDataUrl : undefined];
      if (pictures.some(isStoredPicture)) {
        return { state, effects: [{ type: "readGalleryItem", edit: { gallery: action.gallery, item } as GalleryEdit }] };
      }
      if (hasEdits(state.params)) {
        return { state: dialogs({ ...state, pendingCapture: action.item.dataUrl }, { activeEdits: true }), effects: [] };
      }
      return unchanged(galleryEdit(state, action));
    }

    case "cropApplied":
      return unchanged(dialogs({ ...state, image: action.dataUrl, hasCapture: true, tool: "canvas" }, { cropOpen: false }));

    case "cropClosed":
      return unchanged(dialogs({ ...state, tool: "canvas" }, { cropOpen: false }));

    case "clearImage":
      return {
        state: { ...state, params: resetParams(state.params), image: null, hasCapture: false },
        effects: [{ type: "removeEditState" }],
      };

    case "captureStored": {
      let toast = state.toast;
      if (!action.saved) toast = showToast(toast, { key: "saveImageError" });
      else if (action.truncated && action.announceFull) toast = showToast(toast, { key: "captureListFull" });
      return unchanged(toast === state.toast ? state : { ...state, toast });
    }

    case "setParam":
      if (Object.is(state.params[action.key], action.value)) return unchanged(state);
      return unchanged(withParams(state, { ...state.params, [action.key]: action.value }));

    case "undo":
    case "redo":
    case "timerFired":
      return historyStep(state, action);

    case "applyParams":
      return unchanged(withParams(state, applyAll(state.params, action.params)));

    case "resetParams":
      return unchanged(withParams(state, resetParams(state.params)));

    case "toggleDark":
      return unchanged({ ...state, dark: !state.dark });

    case "setFileName":
      return unchanged({ ...state, fileName: action.fileName });

    case "setCapturing":
      return unchanged({ ...state, capturing: action.capturing });

    case "setShortcut":
      return unchanged({ ...state, shortcut: action.shortcut });

    case "setShowShortcutConfig":
      return unchanged({ ...state, showShortcutConfig: action.show });

    case "setView":
      return unchanged({ ...state, view: action.view });

    case "selectTool": {
      const { tool } = action;
      if (tool === "crop") return unchanged(state.image ? dialogs(state, { cropOpen: true }) : state);
      if (state.tool === "mockup" && tool !== "mockup" && state.params.mockupDevice !== null) {
        return unchanged(dialogs({ ...state, pendingTool: tool }, { removeMockupOpen: true }));
      }
      return unchanged({ ...state, tool });
    }

    case "removeMockupAnswer": {
      const closed = dialogs(state, { removeMockupOpen: false });
      if (!action.remove) return unchanged(closed);
      return unchanged({ ...closed, params: { ...state.params, mockupDevice: null }, tool: state.pendingTool });
    }

    case "openExport":
      return unchanged(state.image ? dialogs(state, { exportOpen: true, exportBusy: false }) : state);

    case "closeExport":
      return unchanged(dialogs(state, { exportOpen: false, exportBusy: false }));

    case "requestReset":
      if (action.confirmOff) return unchanged(withParams(state, resetParams(state.params)));
      return unchanged(dialogs(state, { resetOpen: true, resetDontAsk: false }));

    case "setResetDontAsk":
      return unchanged(dialogs(state, { resetDontAsk: action.value }));

    case "resetAnswer": {
      const closed = dialogs(state, { resetOpen: false });
      if (!action.confirm) return unchanged(closed);
      return {
        state: withParams(closed, resetParams(state.params)),
        effects: state.dialogs.resetDontAsk ? [{ type: "writeResetConfirmOff" }] : [],
      };
    }

    case "openContextMenu":
      return unchanged(state.image ? { ...state, contextMenu: action.at } : state);

    case "closeContextMenu":
      return unchanged(state.contextMenu === null ? state : { ...state, contextMenu: null });

    case "setDragOver":
      return unchanged(state.dragOver === action.value ? state : { ...state, dragOver: action.value });

    case "save": {
      if (!state.image) return unchanged(state);
      if (action.from === "contextMenu" && state.params.mockupDevice !== null) {
        return { state, effects: [{ type: "saveMock" }] };
      }
      return { state, effects: [{ type: "saveEdit", announce: action.from === "header" }] };
    }

    case "copy":
      return state.image ? { state, effects: [{ type: "copy" }] } : unchanged(state);

    case "export":
      if (!state.image || !state.dialogs.exportOpen || state.dialogs.exportBusy) return unchanged(state);
      return { state: dialogs(state, { exportBusy: true }), effects: [{ type: "export", request: action.request }] };

    case "exportEnded":
      // An export whose dialog was closed meanwhile ends quietly.
      if (!state.dialogs.exportBusy) return unchanged(state);
      return unchanged(dialogs(state, action.ok ? { exportOpen: false, exportBusy: false } : { exportBusy: false }));

    case "openTemplateSave":
      return unchanged(state.image ? templates(state, { saveOpen: true }) : state);

    case "setTemplateSaveText":
      return unchanged(templates(state, { saveText: action.text }));

    case "cancelTemplateSave":
      return unchanged(templates(state, { saveOpen: false }));

    case "confirmTemplateSave": {
      if (!state.templates.saveOpen) return unchanged(state);
      const name = state.templates.saveText.trim() || ctx.newFileName();
      return { state, effects: [{ type: "saveTemplate", name }] };
    }

    case "templateSaved": {
      const saved = templates({ ...state, lists: { ...state.lists, templates: action.templates } }, { saveOpen: false, saveText: "" });
      return unchanged({ ...saved, toast: showToast(state.toast, { key: "templateSaved" }) });
    }

    case "applyTemplate":
      return unchanged(
        templates(withParams(state, applyAll(state.params, action.template.params)), { activeName: action.template.name }),
      );

    case "openTemplateRename":
      return unchanged(templates(state, { rename: { id: action.template.id, text: action.template.name } }));

    case "setTemplateRenameText": {
      const { rename } = state.templates;
      return unchanged(rename ? templates(state, { rename: { ...rename, text: action.text } }) : state);
    }

    case "cancelTemplateRename":
      return unchanged(templates(state, { rename: null }));

    case "confirmTemplateRename": {
      const { rename } = state.templates;
      if (!rename) return unchanged(state);
      // A blank name changes nothing; the dialog closes either way.
      const name = rename.text.trim();
      const closed = templates(state, { rename: null });
      if (!name) return unchanged(closed);
      return { state: closed, effects: [{ type: "renameTemplate", id: rename.id, name }] };
    }

    case "deleteTemplate":
      return { state, effects: [{ type: "deleteItem", list: "templates", id: action.id }] };

    case "deleteGalleryItem":
      return { state, effects: [{ type: "deleteItem", list: galleryList[action.gallery], id: action.id }] };

    case "saveAll": {
      const prefix = saveAllPrefix[action.gallery];
      if (prefix === null) return unchanged(state);
      const files = saveAllFiles(state.lists[galleryList[action.gallery]], prefix);
      return { state, effects: [{ type: "downloadAll", files }] };
    }

    case "exportPdf":
      return { state, effects: [{ type: "exportPdf", items: action.items, title: action.title }] };

    case "listsRead":
      return unchanged({ ...state, lists: { ...state.lists, ...action.lists } });

    case "toast": {
      const toast = showToast(state.toast, action.toast);
      return unchanged(toast === state.toast ? state : { ...state, toast });
    }

    case "toastExpired":
      // Only the toast whose timer ran out is cleared; a newer one has its own timer.
      return unchanged(state.toast === action.toast ? { ...state, toast: null } : state);
  }
}

/** The same text again while it is shown changes nothing (its timer is not restarted). */
function showToast(current: Toast | null, next: Toast): Toast {
  return current !== null && sameToast(current, next) ? current : next;
}
