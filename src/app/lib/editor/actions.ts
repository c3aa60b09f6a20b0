// Everything that can happen to the editor, as data. One reducer runs them all, so the header
// button, the context menu, a native event and a test take the same path.

import type { EditParams } from "../edit/params";
import type { CaptureItem, EditItem, MockItem } from "../storage";
import type { HistoryTimer, HistoryTimerEffect } from "./history";
import type { EditorLists, Point, Toast, ToolId, View } from "./state";

export type PromptAnswer = "openEditor" | "later" | "laterMinimize";
export type ActiveEditsAnswer = "keepEdits" | "startFresh" | "cancel";

export type GalleryEdit =
  | { gallery: "capturas"; item: CaptureItem }
  | { gallery: "editadas"; item: EditItem }
  | { gallery: "mocks"; item: MockItem };

export type ParamChange = { [K in keyof EditParams]: { key: K; value: EditParams[K] } }[keyof EditParams];

export type EditorAction =
  // intake
  | { type: "captureResult"; url: string; background: boolean }
  | { type: "captureCancelled" }
  | { type: "promptAnswer"; answer: PromptAnswer }
  | { type: "activeEditsAnswer"; answer: ActiveEditsAnswer }
  | { type: "incomingImage"; dataUrl: string }
  | ({ type: "galleryEdit" } & GalleryEdit)
  | { type: "cropApplied"; dataUrl: string }
  | { type: "cropClosed" }
  | { type: "clearImage" }
  | { type: "captureStored"; truncated: boolean; saved: boolean; announceFull: boolean }
  // settings
  | ({ type: "setParam" } & ParamChange)
  | { type: "undo" }
  | { type: "redo" }
  /** A timer an effect started has run out. */
  | { type: "timerFired"; timer: HistoryTimer }
  | { type: "applyParams"; params: EditParams }
  | { type: "resetParams" }
  | { type: "toggleDark" }
  | { type: "setFileName"; fileName: string }
  | { type: "setCapturing"; capturing: boolean }
  | { type: "setShortcut"; shortcut: string }
  | { type: "setShowShortcutConfig"; show: boolean }
  // layout
  | { type: "setView"; view: View }
  | { type: "selectTool"; tool: ToolId }
  | { type: "removeMockupAnswer"; remove: boolean }
  | { type: "openExport" }
  | { type: "closeExport" }
  /** `confirmOff`: the stored reset-confirm setting is "off", so no question is asked. */
  | { type: "requestReset"; confirmOff: boolean }
  | { type: "setResetDontAsk"; value: boolean }
  | { type: "resetAnswer"; confirm: boolean }
  | { type: "openContextMenu"; at: Point }
  | { type: "closeContextMenu" }
  | { type: "setDragOver"; value: boolean }
  | { type: "listsRead"; lists: Partial<EditorLists> }
  | { type: "toast"; toast: Toast }
  | { type: "toastExpired"; toast: Toast };

/**
 * What the reducer asks the world to do. The store runs them in order after the state changed;
 * completions come back as actions.
 */
export type EditorEffect =
  /** `afterPaint`: the picture was just loaded, so its thumbnail waits until it is on screen. */
  | { type: "addCapture"; url: string; announceFull: boolean; afterPaint: boolean }
  | { type: "showWindow" }
  | { type: "sendToBackground" }
  | { type: "clearHeldKeys" }
  | { type: "releaseLatch"; afterMs: number }
  | { type: "removeEditState" }
  | { type: "writeResetConfirmOff" }
  | HistoryTimerEffect;
