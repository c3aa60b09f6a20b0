// Stored templates: their names, renaming and deleting by id. The lists act on what is stored,
// so an id that is gone changes nothing.

import { defaultFileName } from "../storage/file-name";
import { readList, writeList } from "../storage/lists";
import { storageKeys } from "../storage/keys";
import type { TemplateItem } from "../storage/records";

/** The name a template is saved under: the typed text trimmed, else the default file name of `now`. */
export function templateSaveName(typed: string, now: Date = new Date()): string {
  return typed.trim() || defaultFileName(now);
}

/** The list with the template of that id renamed; unchanged (same list) when the name is blank. */
export function renameInList<T extends { id: string; name: string }>(list: readonly T[], id: string, typed: string): readonly T[] {
  const name = typed.trim();
  if (!name || !list.some((item) => item.id === id)) return list;
  return list.map((item) => (item.id === id ? { ...item, name } : item));
}

/** The list without the item of that id. */
export function withoutId<T extends { id: string }>(list: readonly T[], id: string): T[] {
  return list.filter((item) => item.id !== id);
}

/** Removes the item with that id from the stored list under the key; returns the new list. */
export function deleteStoredItem<T extends { id: string }>(key: string, id: string): T[] {
  const list = readList<T>(key);
  const next = withoutId(list, id);
  if (next.length !== list.length) writeList(key, next);
  return next;
}

/** Renames the stored template; returns the stored list afterwards. */
export function renameStoredTemplate(id: string, typed: string): TemplateItem[] {
  const list = readList<TemplateItem>(storageKeys.templates);
  const next = renameInList(list, id, typed);
  if (next !== list) writeList(storageKeys.templates, next);
  return [...next];
}
