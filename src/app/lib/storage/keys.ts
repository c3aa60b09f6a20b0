// Every key the main page keeps in local storage. The storage layer reads and writes only the
// last six (the lists and the editor's snapshots); the others are read and written directly.

export const storageKeys = {
  lang: "lumacrest_lang",
  onboardingDone: "lumacrest_onboarding_done",
  shortcut: "lumacrest_shortcut",
  darkMode: "lumacrest_dark_mode",
  saveFolder: "lumacrest_save_folder",
  bgEnabled: "lumacrest_bg_enabled",
  bgShortcut: "lumacrest_bg_shortcut",
  bgAuto: "lumacrest_bg_auto",
  resetConfirm: "lumacrest_reset_confirm",
  captures: "lumacrest_captures",
  edits: "lumacrest_edits",
  mocks: "lumacrest_mocks",
  templates: "lumacrest_templates",
  currentCapture: "lumacrest_current_capture",
  editState: "lumacrest_edit_state",
} as const;

export type StorageKey = (typeof storageKeys)[keyof typeof storageKeys];

/** The most captures kept; older ones are dropped. */
export const captureListLimit = 30;
