// The pages' only door to the native host. Everything that reaches the desktop shell
// (commands, events, window operations, the folder picker) goes through here.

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
export function invoke<T = unknown>(command: string, args?: Record<string, unknown>): Promise<T> {
  const b = bridge();
  if (!b) return Promise.reject(notInDesktop);
  return b.invoke(command, args ?? {}) as Promise<T>;
}

/** Listens for a native event; resolves to the function that stops listening. */
export function listen<T = unknown>(event: string, handler: (payload: T) => void): Promise<Unlisten> {
  const b = bridge();
  if (!b) return Promise.resolve(() => {});
  return b.listen(event, (payload) => handler(payload as T));
}

export interface WindowSize {
  width: number;
  height: number;
}

/** The window this page is shown in. */
export const currentWindow = {
  label(): string {
    return bridge()?.label ?? "";
  },
  show: () => invoke<null>("window.show"),
  hide: () => invoke<null>("window.hide"),
  focus: () => invoke<null>("window.focus"),
  unminimize: () => invoke<null>("window.unminimize"),
  isMinimized: () => invoke<boolean>("window.is_minimized"),
  isVisible: () => invoke<boolean>("window.is_visible"),
  startDragging: () => invoke<null>("window.start_dragging"),
  /**
   * The close request of this window. While a handler is registered the window is not
   * closed by the system: the handler decides (hide, quit, or nothing).
   */
  onCloseRequested: (handler: () => void) => listen<null>("window:close-requested", () => handler()),
  /** Inner size in physical pixels after every resize. */
  onResized: (handler: (size: WindowSize) => void) => listen<WindowSize>("window:resized", handler),
};

export interface WindowInfo {
  label: string;
  visible: boolean;
}

export function listWindows(): Promise<WindowInfo[]> {
  return invoke<WindowInfo[]>("window.list");
}

/** Native folder picker; resolves to the chosen folder or null when cancelled. */
export function pickFolder(title?: string): Promise<string | null> {
  return invoke<string | null>("dialog.open", { directory: true, title: title ?? null });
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
