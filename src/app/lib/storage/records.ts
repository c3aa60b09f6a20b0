// The records kept in the four lists and the editor's two snapshots. Records are written with
// their fields in a fixed order; a field without a value is left out.

import { editParamKeys, type EditParams } from "../edit/params";
import { claimKey, isLatestClaim, removeStorage, writeStorage } from "./cache";
import { captureListLimit, storageKeys } from "./keys";
import { readList, writeList } from "./lists";
import { downscaleToJpeg } from "./thumbnail";
import { queueTileThumbnail } from "./tile-thumbnails";

export interface CaptureItem {
  id: string;
  /** Thumbnail of the captured or pasted picture. */
  dataUrl: string;
  timestamp: number;
}

/** The settings kept with an edited picture: all but the device frame. */
export type SavedEditParams = Omit<EditParams, "mockupDevice" | "mockupColor">;

export const savedEditParamKeys = editParamKeys.filter(
  (k): k is Exclude<(typeof editParamKeys)[number], "mockupDevice" | "mockupColor"> =>
    k !== "mockupDevice" && k !== "mockupColor",
);

export interface EditItem {
  id: string;
  /** Thumbnail of the rendered result. */
  dataUrl: string;
  previewUrl?: string;
  /** The editor's picture before edits, at full size. */
  originalDataUrl: string;
  editParams: SavedEditParams;
  timestamp: number;
}

export interface MockItem {
  id: string;
  /** Thumbnail of the picture without its edits. */
  dataUrl: string;
  /** Thumbnail of the rendered mockup; absent when the render gave nothing. */
  previewUrl?: string;
  timestamp: number;
  mockupDevice: string;
  mockupColor: string;
}

export interface TemplateItem {
  id: string;
  name: string;
  previewUrl: string;
  params: EditParams;
  timestamp: number;
}

/** The saved edit state: the picture (as its thumbnail once stored), the settings, the theme. */
export type EditState = { capturedImage: string | null } & EditParams & { dark: boolean };

/** A copy of the fields named, in that order, leaving out those without a value. */
function ordered<T extends object>(source: T, keys: readonly (keyof T)[]): T {
  const out: Partial<T> = {};
  for (const key of keys) {
    if (source[key] !== undefined) out[key] = source[key];
  }
  return out as T;
}

/** A record that could not be kept: the storage refused the write. */
export class StorageWriteError extends Error {
  constructor(readonly key: string) {
    super(`could not keep ${key}`);
    this.name = "StorageWriteError";
  }
}

async function mustWrite(key: string, text: string): Promise<void> {
  if (!(await writeStorage(key, text))) throw new StorageWriteError(key);
}

async function mustWriteList<T>(key: string, list: readonly T[]): Promise<void> {
  if (!(await writeList(key, list))) throw new StorageWriteError(key);
}

function newId(): string {
  return crypto.randomUUID();
}

function prepend<T>(key: string, item: T): T[] {
  const list = readList<T>(key);
  list.unshift(item);
  return list;
}

function thumbnailOrAbsent(dataUrl: string | null | undefined): Promise<string | undefined> {
  return dataUrl ? downscaleToJpeg(dataUrl) : Promise.resolve(undefined);
}

/**
 * Adds a capture's thumbnail at the front of the captures list, keeping the newest 30.
 * `truncated` tells that older captures were dropped; `saved` that the list was kept.
 */
export async function addCapture(
  dataUrl: string,
): Promise<{ item: CaptureItem; truncated: boolean; saved: boolean }> {
  const thumbnail = await downscaleToJpeg(dataUrl);
  const item: CaptureItem = { id: newId(), dataUrl: thumbnail, timestamp: Date.now() };
  const list = prepend(storageKeys.captures, item);
  const truncated = list.length > captureListLimit;
  if (truncated) {
    console.warn(`Captures truncated to ${captureListLimit} (dropped ${list.length - captureListLimit} oldest)`);
  }
  const saved = await writeList(storageKeys.captures, list.slice(0, captureListLimit));
  if (saved) queueTileThumbnail(item);
  return { item, truncated, saved };
}

/**
 * Adds an edited picture: thumbnails of the result and of the preview, the original unchanged.
 * Rejects with `StorageWriteError` when the list cannot be kept (as do the other additions).
 */
export async function addEdit(
  resultDataUrl: string,
  previewDataUrl: string | null | undefined,
  originalDataUrl: string,
  editParams: SavedEditParams,
): Promise<EditItem> {
  const thumbnails = [downscaleToJpeg(resultDataUrl), thumbnailOrAbsent(previewDataUrl)] as const;
  const dataUrl = await thumbnails[0];
  const previewUrl = await thumbnails[1];
  const item = ordered<EditItem>(
    {
      id: newId(),
      dataUrl,
      previewUrl,
      originalDataUrl,
      editParams: ordered(editParams, savedEditParamKeys),
      timestamp: Date.now(),
    },
    ["id", "dataUrl", "previewUrl", "originalDataUrl", "editParams", "timestamp"],
  );
  const list = prepend(storageKeys.edits, item);
  await mustWriteList(storageKeys.edits, list);
  queueTileThumbnail(item);
  return item;
}

/** Adds a mockup: thumbnails of the unedited picture and of the rendered mockup, when there is one. */
export async function addMock(
  pictureDataUrl: string,
  previewDataUrl: string | null | undefined,
  mockupDevice: string,
  mockupColor: string,
): Promise<MockItem> {
  const thumbnails = [downscaleToJpeg(pictureDataUrl), thumbnailOrAbsent(previewDataUrl)] as const;
  const dataUrl = await thumbnails[0];
  const previewUrl = await thumbnails[1];
  const item = ordered<MockItem>(
    { id: newId(), dataUrl, previewUrl, timestamp: Date.now(), mockupDevice, mockupColor },
    ["id", "dataUrl", "previewUrl", "timestamp", "mockupDevice", "mockupColor"],
  );
  const list = prepend(storageKeys.mocks, item);
  await mustWriteList(storageKeys.mocks, list);
  queueTileThumbnail(item);
  return item;
}

/** Adds a template with the thumbnail of its preview and all seventeen settings. */
export async function addTemplate(
  name: string,
  previewDataUrl: string,
  params: EditParams,
): Promise<TemplateItem> {
  const previewUrl = await downscaleToJpeg(previewDataUrl);
  const item: TemplateItem = {
    id: newId(),
    name,
    previewUrl,
    params: ordered(params, editParamKeys),
    timestamp: Date.now(),
  };
  const list = prepend(storageKeys.templates, item);
  await mustWriteList(storageKeys.templates, list);
  return item;
}

/**
 * Keeps the editor's picture as a thumbnail; with none removes it at once. Of overlapping calls
 * the last one wins: a thumbnail that finishes after a later call or removal is not written.
 */
export async function setCurrentCapture(dataUrl: string | null | undefined): Promise<void> {
  const key = storageKeys.currentCapture;
  if (!dataUrl) {
    removeStorage(key);
    return;
  }
  const claim = claimKey(key);
  const thumbnail = await downscaleToJpeg(dataUrl);
  if (isLatestClaim(key, claim)) await mustWrite(key, thumbnail);
}

/**
 * Writes the edit state with its picture replaced by the thumbnail. The last call wins, and a
 * removal of the state (the picture cleared) is not undone by a save that started before it.
 */
export async function saveEditState(state: EditState): Promise<void> {
  const key = storageKeys.editState;
  const claim = claimKey(key);
  const capturedImage = state.capturedImage ? await downscaleToJpeg(state.capturedImage) : state.capturedImage;
  if (!isLatestClaim(key, claim)) return;
  const stored = ordered<EditState>({ ...state, capturedImage }, [
    "capturedImage",
    ...editParamKeys,
    "dark",
  ]);
  await mustWrite(key, JSON.stringify(stored));
}
