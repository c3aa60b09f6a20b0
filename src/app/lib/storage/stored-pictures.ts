// The gallery lists' pictures, kept in the durable store apart from their records. Thirty
// captures hold thirty thumbnails of one to two megabytes each: kept in the records, the page held
// every one of them from start to quit, and every addition wrote all of them again. Kept apart,
// a record holds a reference in the picture's field, the page holds only the records, and a
// picture is read when something shows or saves it.

import { storageKeys } from "./keys";

/** The lists whose pictures are kept apart; the templates' small previews stay in their records. */
export const listsWithStoredPictures: ReadonlySet<string> = new Set([
  storageKeys.captures,
  storageKeys.edits,
  storageKeys.mocks,
]);

/** The record fields that hold pictures. */
export const pictureFields = ["dataUrl", "previewUrl", "originalDataUrl"] as const;

export type PictureField = (typeof pictureFields)[number];

const referencePrefix = "stored-picture:";

/** Whether the value stands for a picture kept apart (a record field read from a list). */
export function isStoredPicture(value: unknown): value is string {
  return typeof value === "string" && value.startsWith(referencePrefix);
}

/** The store key of the picture a reference stands for. */
export function storedPictureKey(reference: string): string {
  return reference.slice(referencePrefix.length);
}

type Row = Record<string, unknown>;

function isRow(value: unknown): value is Row {
  return value !== null && typeof value === "object" && !Array.isArray(value);
}

export interface SplitList {
  /** The records with each picture replaced by its reference. */
  items: unknown[];
  /** The pictures to keep, by store key. */
  pictures: Map<string, string>;
}

/**
 * The list's records with their pictures taken out. A record keeps a picture in place when it has
 * no id to name it by, or when another record of the list already took that name.
 */
export function splitPictures(listKey: string, items: readonly unknown[]): SplitList {
  const pictures = new Map<string, string>();
  const out = items.map((item) => {
    if (!isRow(item) || (typeof item.id !== "string" && typeof item.id !== "number")) return item;
    let row: Row | null = null;
    for (const field of pictureFields) {
      const value = item[field];
      if (typeof value !== "string" || !value.startsWith("data:")) continue;
      const key = `${listKey}/${String(item.id)}/${field}`;
      if (pictures.has(key)) continue;
      pictures.set(key, value);
      row ??= { ...item };
      row[field] = referencePrefix + key;
    }
    return row ?? item;
  });
  return { items: out, pictures };
}

/** The store keys of every picture the records refer to in the given fields. */
export function storedPicturesOf(items: readonly unknown[], fields: readonly PictureField[] = pictureFields): Set<string> {
  const keys = new Set<string>();
  for (const item of items) {
    if (!isRow(item)) continue;
    for (const field of fields) {
      const value = item[field];
      if (isStoredPicture(value)) keys.add(storedPictureKey(value));
    }
  }
  return keys;
}

/**
 * The record with the references of the given fields replaced by their pictures from `pictures`;
 * null when one of them is missing (the record was removed meanwhile). Other fields keep what
 * they hold; records without references are given back as they are.
 */
export function withPicturesFrom<T>(
  record: T,
  pictures: ReadonlyMap<string, string>,
  fields: readonly PictureField[] = pictureFields,
): T | null {
  if (!isRow(record)) return record;
  let out: Row | null = null;
  for (const field of fields) {
    const value = record[field];
    if (!isStoredPicture(value)) continue;
    const picture = pictures.get(storedPictureKey(value));
    if (picture === undefined) return null;
    out ??= { ...record };
    out[field] = picture;
  }
  return (out as T | null) ?? record;
}
