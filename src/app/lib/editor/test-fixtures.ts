// Small builders shared by the editor's tests.

import { defaultEditParams, type EditParams } from "../edit/params";
import type { EditorAction, EditorEffect } from "./actions";
import { startHistory } from "./history";
import { step } from "./reducer";
import { initialEditorState, type EditorState } from "./state";

export const ctx = { newFileName: () => "captura_new" };

export const editedParams = (): EditParams => ({ ...defaultEditParams(), bgType: "g2", mockupColor: "gold" });

/** The editor with some values set; its history starts for the picture and settings given. */
export function editorWith(change: Partial<EditorState> = {}): EditorState {
  const state = { ...initialEditorState("captura_old"), ...change };
  return change.history ? state : { ...state, history: startHistory(state.image, state.params) };
}

export function run(state: EditorState, ...actions: EditorAction[]): { state: EditorState; effects: EditorEffect[] } {
  let current = state;
  const effects: EditorEffect[] = [];
  for (const action of actions) {
    const result = step(current, action, ctx);
    current = result.state;
    effects.push(...result.effects);
  }
  return { state: current, effects };
}

export const effectTypes = (effects: EditorEffect[]) => effects.map((e) => e.type);
