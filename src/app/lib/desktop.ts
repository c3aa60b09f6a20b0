// The pages' only door to the native host. Everything that reaches the desktop shell
// (commands, events, window operations, the folder picker) goes through here, by the names and
// types of the table in commands.ts.

import type { CommandArgList, CommandName, CommandReply, EventName, EventPayload, WindowInfo, WindowSize } from "./commands";

export type { WindowInfo, WindowSize } from "./commands";

export type Unlisten = () => void;

interface Bridge {
  readonly label: string;
  invoke(command: string, args?: Record<string, unknown>): Promise<unknown>;
  listen(event: string, handler: (payload: unknown) => void): Promise<Unlisten>;
}

declare global {
  interface Window {
    __LUMACREST__?: Bridge;
  }
}

const notInDesktop = "not running inside the desktop shell";

function bridge(): Bridge | undefined {
  return typeof window === "undefined" ? undefined : window.__LUMACREST__;
}

/** True when the page runs inside the desktop shell (not in a plain browser). */
export function isDesktop(): boolean {
  return bridge() !== undefined;
}

/** Calls a native command. Rejects with the command's failure text. */
export function invoke<K extends CommandName>(command: K, ...args: CommandArgList<K>): Promise<CommandReply<K>> {
  const b = bridge();
  if (!b) return Promise.reject(notInDesktop);
  const given: object = args[0] ?? {};
  return b.invoke(command, { ...given }) as Promise<CommandReply<K>>;
}

/**
 * Listens for a native event; resolves to the function that stops listening. The payload is as
 * the host sends it: handlers still check what they read, the page does not trust the type alone.
 */
export function listen<E extends EventName>(
  event: E,
  handler: (payload: Partial<EventPayload<E>> | null) => void,
): Promise<Unlisten> {
  const b = bridge();
  if (!b) return Promise.resolve(() => {});
  return b.listen(event, (payload) => handler(payload as Partial<EventPayload<E>> | null));
}

/** The window this page is shown in. */
export const currentWindow = {
  label(): string {
    return bridge()?.label ?? "";
  },
  show: () => invoke("window.show"),
  hide: () => invoke("window.hide"),
  focus: () => invoke("window.focus"),
  unminimize: () => invoke("window.unminimize"),
  isMinimized: () => invoke("window.is_minimized"),
  isVisible: () => invoke("window.is_visible"),
  startDragging: () => invoke("window.start_dragging"),
  /**
   * The close request of this window. While a handler is registered the window is not
   * closed by the system: the handler decides (hide, quit, or nothing).
   */
  onCloseRequested: (handler: () => void) => listen("window:close-requested", () => handler()),
  /** Inner size in physical pixels after every resize. */
  onResized: (handler: (size: WindowSize) => void) => listen("window:resized", (size) => handler(size as WindowSize)),
};

export function listWindows(): Promise<WindowInfo[]> {
  return invoke("window.list");
}

/** Native folder picker; resolves to the chosen folder or null when cancelled. */
export function pickFolder(title?: string): Promise<string | null> {
  return invoke("dialog.open", { directory: true, title: title ?? null });
}

/**
 * The picture of the file just dropped on this window from another program. The web view
 * names such files but gives the page no File for them; the host serves the first file of
 * that drop, once, when it is a picture. Null when the drop held no picture.
 */
export async function takeDroppedPicture(): Promise<Blob | null> {
  if (!isDesktop()) return null;
  try {
    const response = await fetch("/__lumacrest/dropped-picture", { cache: "no-store" });
    if (!response.ok) return null;
    const picture = await response.blob();
    return picture.type.startsWith("image/") ? picture : null;
  } catch {
    return null;
  }
}
