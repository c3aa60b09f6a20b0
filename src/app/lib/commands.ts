// Every native command and event the pages use, with its arguments and its reply. desktop.ts
// takes names only from here, so a page cannot call a command the host does not have; the host's
// unit tests read this file and compare its names with the dispatcher's and the events it sends,
// so a command renamed on one side fails a test instead of a user.
//
// Keep one entry per line in the two application tables below: the native test reads them as
// text ("  name: command<...>(),").

import type { WordDoc } from "./word/panel-state";

/** The phantom types of one command: what it is given and what it answers on success. */
export interface CommandSpec<Args, Reply> {
  readonly args?: Args;
  readonly reply?: Reply;
}

function command<Args, Reply>(): CommandSpec<Args, Reply> {
  return {};
}

/** The payload types of one event. */
export interface EventSpec<Payload> {
  readonly payload?: Payload;
}

function event<Payload>(): EventSpec<Payload> {
  return {};
}

export type NoArgs = Record<string, never>;

export interface BackgroundModeArgs {
  enabled: boolean;
  shortcut: string | null;
}

/** A region of the screen in device pixels. */
export interface CaptureRegionArgs {
  x: number;
  y: number;
  w: number;
  h: number;
}

export interface SaveImageFileArgs {
  folderPath: string;
  fileName: string;
  dataUrl: string;
}

export interface InsertIntoWordArgs {
  filePath: string;
  pageNumber: number;
  dataUrl: string;
}

/** The payload of "capture-result": the picture as a PNG data URL, and whether it was taken in the background. */
export interface CaptureResult {
  url: string;
  background: boolean;
}

/**
 * The payload of "capture-display-copy", sent just ahead of a "capture-result": a copy of the
 * picture for the preview, made by the host from the same pixels as its PNG. `pixels` holds
 * the copy's RGBA rows, top first; `urlLength` and `urlEnd` (the data URL's length and its
 * last characters) tell the picture it belongs to.
 */
export interface CaptureDisplayCopy {
  width: number;
  height: number;
  pictureWidth: number;
  pictureHeight: number;
  urlLength: number;
  urlEnd: string;
  pixels: Uint8Array<ArrayBuffer>;
}

export interface WindowSize {
  width: number;
  height: number;
}

export interface WindowInfo {
  label: string;
  visible: boolean;
}

export interface FolderPickerArgs {
  directory: boolean;
  title: string | null;
}

/**
 * The application's commands (no prefix, no permission check). Each fails with its error text;
 * `save_image_file` answers its failure as text on success too (null when the file was written).
 */
export const appCommands = {
  show_app: command<NoArgs, null>(),
  quit_app: command<NoArgs, null>(),
  start_capture: command<NoArgs, null>(),
  hide_to_background: command<NoArgs, null>(),
  set_background_mode: command<BackgroundModeArgs, null>(),
  capture_region: command<CaptureRegionArgs, null>(),
  capture_fullscreen: command<NoArgs, null>(),
  cancel_capture: command<NoArgs, null>(),
  list_word_docs: command<NoArgs, WordDoc[]>(),
  save_image_file: command<SaveImageFileArgs, string | null>(),
  insert_into_word: command<InsertIntoWordArgs, null>(),
} as const;

/** A download the host could not save, named as the page asked for it. */
export interface DownloadFailed {
  fileName: string;
}

/** The events the application sends to its pages. */
export const appEvents = {
  "capture-overlay-open": event<null>(),
  "capture-result": event<CaptureResult>(),
  "capture-display-copy": event<CaptureDisplayCopy>(),
  "capture-cancelled": event<null>(),
  "quit-requested": event<null>(),
} as const;

/** The framework's operations the pages use, each checked against the window permission grant. */
export const frameworkCommands = {
  "window.show": command<NoArgs, null>(),
  "window.hide": command<NoArgs, null>(),
  "window.focus": command<NoArgs, null>(),
  "window.unminimize": command<NoArgs, null>(),
  "window.is_minimized": command<NoArgs, boolean>(),
  "window.is_visible": command<NoArgs, boolean>(),
  "window.start_dragging": command<NoArgs, null>(),
  "window.list": command<NoArgs, WindowInfo[]>(),
  "dialog.open": command<FolderPickerArgs, string | null>(),
} as const;

/** The framework's events about the page's own window. */
export const frameworkEvents = {
  "window:close-requested": event<null>(),
  "window:resized": event<WindowSize>(),
  "download-failed": event<DownloadFailed>(),
} as const;

export const commands = { ...appCommands, ...frameworkCommands };
export const events = { ...appEvents, ...frameworkEvents };

export type CommandName = keyof typeof commands;
export type AppCommandName = keyof typeof appCommands;
export type EventName = keyof typeof events;

type Spec<K extends CommandName> = (typeof commands)[K];
export type CommandArgs<K extends CommandName> = Spec<K> extends CommandSpec<infer A, unknown> ? A : never;
export type CommandReply<K extends CommandName> = Spec<K> extends CommandSpec<unknown, infer R> ? R : never;
export type EventPayload<E extends EventName> = (typeof events)[E] extends EventSpec<infer P> ? P : never;

/** The argument list of a command: none for one that takes nothing. */
export type CommandArgList<K extends CommandName> = CommandArgs<K> extends NoArgs ? [] : [args: CommandArgs<K>];
