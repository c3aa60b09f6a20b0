export * from "./state";
export * from "./actions";
export { step, resetParams, sameToast, type StepContext, type StepResult } from "./reducer";
export { createEditorStore, toastMs, type EditorDeps, type EditorStore, type CaptureStoreResult } from "./store";
export {
  historyFlags,
  historyLimit,
  recordDelayMs,
  restoringWindowMs,
  startHistory,
  type History,
  type HistoryFlags,
} from "./history";
export { Autosave, autosaveDelayMs, type AutosaveDeps } from "./autosave";
export { restoreEditorState, startDark, type RestoreSources } from "./restore";
export * from "./operations";
export { isWorkEffect, runWork, type EditorWork, type RenderSource, type WorkEffect } from "./work";
export * from "./selectors";
export { browserTimers, Debounce, type Timers } from "./timers";
