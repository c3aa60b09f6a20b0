// Read-only views of the editor state that the layout needs.

import { hasEdits } from "../edit/params";
import { historyFlags, type HistoryFlags } from "./history";
import type { EditorState, ToolId, View } from "./state";

export type SidePanel = "templates" | "mockup" | "codesnippet" | "word" | "properties";

export const selectHistoryFlags = (s: EditorState): HistoryFlags => historyFlags(s.history);

export const selectHasEdits = (s: EditorState): boolean => hasEdits(s.params);

/** The preview and the side panel are shown only for a picture that was taken in. */
export const selectShowsPicture = (s: EditorState): boolean => s.hasCapture && s.image !== null;

export function sidePanelFor(tool: ToolId): SidePanel {
  switch (tool) {
    case "templates":
    case "mockup":
    case "codesnippet":
    case "word":
      return tool;
    default:
      return "properties";
  }
}

/** What the editor view's main area shows below the drop overlay. */
export function selectMainContent(s: EditorState): "capturing" | "preview" | "empty" {
  if (s.capturing) return "capturing";
  return selectShowsPicture(s) ? "preview" : "empty";
}

export const isPillActive = (s: EditorState, view: View): boolean => s.view === view;
