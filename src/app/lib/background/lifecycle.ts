// When and how the main page goes to the background and keeps the system-wide shortcut
// registered. Every native call here swallows its failure: the page shows nothing for it.

import { invoke } from "../desktop";
import { isValidBackgroundShortcut } from "../shortcut/background";
import { readSetting, removeSetting, writeSetting } from "../settings";
import { storageKeys } from "../storage/keys";

function ignore(): void {}

/** Tells the host whether background mode is on and which shortcut to hold; never rejects. */
export function setBackgroundMode(enabled: boolean, shortcut: string | null): Promise<void> {
  return invoke("set_background_mode", { enabled, shortcut }).then(ignore, ignore);
}

export function hideToBackground(): Promise<void> {
  return invoke("hide_to_background").then(ignore, ignore);
}

export function quitApp(): Promise<void> {
  return invoke("quit_app").then(ignore, ignore);
}

export function isBackgroundEnabled(): boolean {
  return readSetting(storageKeys.bgEnabled) === "1";
}

/**
 * The stored background shortcut, trimmed, when it is valid; a blank or malformed stored value
 * is removed (the close question will then ask for a new one).
 */
function validStoredShortcut(): string | null {
  const shortcut = readSetting(storageKeys.bgShortcut)?.trim() ?? "";
  if (shortcut && isValidBackgroundShortcut(shortcut)) return shortcut;
  removeSetting(storageKeys.bgShortcut);
  return null;
}

/** Hides the main window behind the floating bubble, registering the stored shortcut first. */
export async function sendToBackground(): Promise<void> {
  writeSetting(storageKeys.bgAuto, "1");
  if (isBackgroundEnabled()) {
    const shortcut = validStoredShortcut();
    if (shortcut) await setBackgroundMode(true, shortcut);
  }
  await hideToBackground();
}

/** Re-registers the stored shortcut at editor start; the native side keeps none across runs. */
export function resendBackgroundShortcut(): void {
  if (!isBackgroundEnabled() || !readSetting(storageKeys.bgShortcut)) return;
  const shortcut = validStoredShortcut();
  if (shortcut) void setBackgroundMode(true, shortcut);
}

/** The close question is skipped once the app has been to the background. */
export function closeGoesToBackground(): boolean {
  return readSetting(storageKeys.bgAuto) === "1";
}
