// The editor's whole state as one plain value. Everything the main page shows comes from here;
// components read it through selectors and change it only by dispatching actions.

import { defaultEditParams, type EditParams } from "../edit/params";
import type { TextKey } from "../i18n";
import type { CaptureItem, EditItem, MockItem, TemplateItem } from "../storage";
import { startHistory, type History } from "./history";

export type View = "editor" | "capturas" | "editadas" | "mocks" | "settings";
export type GalleryView = "capturas" | "editadas" | "mocks";

/** The four views of the header pill; "settings" is reached from the sidebar only. */
export const pillViews = ["editor", "capturas", "editadas", "mocks"] as const satisfies readonly View[];

export type ToolId = "canvas" | "crop" | "mockup" | "codesnippet" | "templates" | "word";
export type ToolIcon = "image" | "crop" | "device" | "code" | "layers" | "file";

export interface ToolEntry {
  id: ToolId;
  labelKey: TextKey;
  icon: ToolIcon;
}

export const toolList: readonly ToolEntry[] = [
  { id: "canvas", labelKey: "canvas", icon: "image" },
  { id: "crop", labelKey: "crop", icon: "crop" },
  { id: "mockup", labelKey: "mockup", icon: "device" },
  { id: "codesnippet", labelKey: "codeSnippet", icon: "code" },
  { id: "templates", labelKey: "templates", icon: "layers" },
];

export const shareList: readonly ToolEntry[] = [{ id: "word", labelKey: "bringToWord", icon: "file" }];

/** A notice at the bottom of the window: a text key and, for some, a text after a space. */
export interface Toast {
  key: TextKey;
  extra?: string;
}

export interface Point {
  x: number;
  y: number;
}

export interface Dialogs {
  /** A capture taken in the background waits for open / later / later and minimise. */
  backgroundPrompt: boolean;
  /** A new picture arrived while edits are active: keep them, start fresh or cancel. */
  activeEdits: boolean;
  exportOpen: boolean;
  resetOpen: boolean;
  /** The reset question's "don't ask again" box. */
  resetDontAsk: boolean;
  removeMockupOpen: boolean;
  cropOpen: boolean;
  /** The export dialog's export is running: its button is disabled. */
  exportBusy: boolean;
}

/** The templates panel's remembered name and the two template dialogs. */
export interface TemplateDialogs {
  /** The name of the template applied last. */
  activeName: string | null;
  saveOpen: boolean;
  /** The save dialog's field; a cancelled name is there again at the next opening. */
  saveText: string;
  /** The template whose rename dialog is open, with that dialog's field. */
  rename: { id: string; text: string } | null;
}

export interface EditorLists {
  captures: CaptureItem[];
  edits: EditItem[];
  mocks: MockItem[];
  templates: TemplateItem[];
}

export interface EditorState {
  view: View;
  tool: ToolId;
  /** The picture being edited, as a data URL. */
  image: string | null;
  /** The preview shows only while this is true and a picture is set. */
  hasCapture: boolean;
  /** A capture started from inside the page is under way. */
  capturing: boolean;
  params: EditParams;
  /** The undo history of `params` for the current picture. */
  history: History;
  dark: boolean;
  fileName: string;
  lists: EditorLists;
  /** The in-app capture shortcut, as stored. */
  shortcut: string;
  showShortcutConfig: boolean;
  /** A picture waiting for the answer to one of the two questions; a newer one replaces it. */
  pendingCapture: string | null;
  /** The url of the last capture result taken; a repeat of it is ignored. */
  lastCaptureUrl: string | null;
  dialogs: Dialogs;
  templates: TemplateDialogs;
  /** The tool to switch to once the remove-mockup question is answered. */
  pendingTool: ToolId;
  contextMenu: Point | null;
  toast: Toast | null;
  dragOver: boolean;
}

export const closedDialogs: Dialogs = {
  backgroundPrompt: false,
  activeEdits: false,
  exportOpen: false,
  resetOpen: false,
  resetDontAsk: false,
  removeMockupOpen: false,
  cropOpen: false,
  exportBusy: false,
};

export const closedTemplateDialogs: TemplateDialogs = { activeName: null, saveOpen: false, saveText: "", rename: null };

export const emptyLists: EditorLists = { captures: [], edits: [], mocks: [], templates: [] };

/** The state before anything is restored: no picture, default settings, light theme. */
export function initialEditorState(fileName: string): EditorState {
  const params = defaultEditParams();
  return {
    view: "editor",
    tool: "canvas",
    image: null,
    hasCapture: false,
    capturing: false,
    params,
    history: startHistory(null, params),
    dark: false,
    fileName,
    lists: emptyLists,
    shortcut: "",
    showShortcutConfig: true,
    pendingCapture: null,
    lastCaptureUrl: null,
    dialogs: closedDialogs,
    templates: closedTemplateDialogs,
    pendingTool: "canvas",
    contextMenu: null,
    toast: null,
    dragOver: false,
  };
}
