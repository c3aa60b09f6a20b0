// When and how the main page goes to the background and keeps the system-wide shortcut
// registered. Every native call here swallows its failure: the page shows nothing for it.

import { invoke, listen } from "../desktop";
import { flushPendingWrites } from "../storage/pending-writes";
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

/** How long quitting waits at the most for storage writes still under way. */
export const quitFlushLimitMs = 2000;

/** Quits once the writes still under way or waiting have landed: the host ends the process at once. */
export async function quitApp(): Promise<void> {
  await flushPendingWrites(quitFlushLimitMs);
  return invoke("quit_app").then(ignore, ignore);
}

/** The host asks before it quits from the tray; the page quits once its writes have landed. */
export function answerQuitRequests(): void {
  void listen("quit-requested", () => void quitApp());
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
