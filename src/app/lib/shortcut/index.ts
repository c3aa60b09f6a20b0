export {
  extraKeysAllowed,
  firesCombo,
  formatShortcutCombo,
  isModifierKey,
  normalizeKeyName,
  parseShortcutCombo,
  readInAppShortcut,
  recordKeyDown,
  type RecordedKey,
} from "./in-app";
export {
  backgroundComboStep,
  backgroundComboText,
  emptyBackgroundCombo,
  isBackgroundComboComplete,
  isValidBackgroundShortcut,
  type BackgroundCombo,
  type ComboKeyEvent,
} from "./background";
