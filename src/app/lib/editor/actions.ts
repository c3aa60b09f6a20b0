// Everything that can happen to the editor, as data. One reducer runs them all, so the header
// button, the context menu, a native event and a test take the same path.

import type { EditParams } from "../edit/params";
import type { SaveAllFile } from "../gallery/save-all";
import type { CaptureItem, EditItem, MockItem, TemplateItem } from "../storage";
import type { HistoryTimer, HistoryTimerEffect } from "./history";
import type { ExportRequest } from "./operations";
import type { EditorLists, GalleryView, Point, Toast, ToolId, View } from "./state";

export type PromptAnswer = "openEditor" | "later" | "laterMinimize";
export type ActiveEditsAnswer = "keepEdits" | "startFresh" | "cancel";

export type GalleryEdit =
  | { gallery: "capturas"; item: CaptureItem }
  | { gallery: "editadas"; item: EditItem }
  | { gallery: "mocks"; item: MockItem };

/** Where a save was asked for: the header saves an edit and says so; the context menu saves a
 * mock when a device is set, else an edit, silently. */
export type SaveSource = "header" | "contextMenu";

/** A stored list the editor removes items from by id. */
export type ItemList = keyof EditorLists;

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
  // work: each starts an effect that reports its outcome back
  | { type: "save"; from: SaveSource }
  | { type: "copy" }
  | { type: "export"; request: ExportRequest }
  /** The export dialog's export ended: delivered (or nothing to deliver), or failed. */
  | { type: "exportEnded"; ok: boolean }
  | { type: "openTemplateSave" }
  | { type: "setTemplateSaveText"; text: string }
  | { type: "cancelTemplateSave" }
  | { type: "confirmTemplateSave" }
  /** The template was stored; `templates` is the list as stored now. */
  | { type: "templateSaved"; templates: TemplateItem[] }
  | { type: "applyTemplate"; template: TemplateItem }
  | { type: "openTemplateRename"; template: TemplateItem }
  | { type: "setTemplateRenameText"; text: string }
  | { type: "cancelTemplateRename" }
  | { type: "confirmTemplateRename" }
  | { type: "deleteTemplate"; id: string }
  | { type: "deleteGalleryItem"; gallery: GalleryView; id: string }
  | { type: "saveAll"; gallery: GalleryView }
  | { type: "exportPdf"; items: { dataUrl: string }[]; title: string }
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
  /** Renders at scale 1 and adds an edited entry; `announce`: the toast "Saved" follows. */
  | { type: "saveEdit"; announce: boolean }
  | { type: "saveMock" }
  | { type: "copy" }
  | { type: "export"; request: ExportRequest }
  /** Renders at scale 1 and stores a template under the name with the settings as they are then. */
  | { type: "saveTemplate"; name: string }
  | { type: "renameTemplate"; id: string; name: string }
  | { type: "deleteItem"; list: ItemList; id: string }
  | { type: "downloadAll"; files: SaveAllFile[] }
  | { type: "exportPdf"; items: { dataUrl: string }[]; title: string }
  /** Reads the item's pictures back from the store, then opens it as `galleryEdit` does. */
  | { type: "readGalleryItem"; edit: GalleryEdit }
  | HistoryTimerEffect;
