// The editor's store for the life of the page, restored from storage on the first render.

import { useEffect, useState, useSyncExternalStore } from "react";
import { createEditorStore, restoreEditorState, type EditorDeps, type EditorState, type EditorStore } from "../lib/editor";
import { defaultFileName, readStorage } from "../lib/storage";
import { readEditorLists, readSetting } from "./services";

export function restoredState(): EditorState {
  const hasDocument = typeof document !== "undefined";
  return restoreEditorState({
    readStorage,
    readSetting,
    readLists: readEditorLists,
    hasDocument,
    rootIsDark: hasDocument && document.documentElement.classList.contains("dark"),
    fileName: defaultFileName(),
  });
}

export function useEditorStore(makeDeps: () => EditorDeps): { state: EditorState; store: EditorStore } {
  const [store] = useState(() => createEditorStore(restoredState(), makeDeps()));
  useEffect(() => () => store.dispose(), [store]);
  const state = useSyncExternalStore(store.subscribe, store.getState, store.getState);
  return { state, store };
}
