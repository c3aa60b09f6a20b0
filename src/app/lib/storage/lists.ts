import { readParsedList, writeParsedList } from "./cache";

/**
 * The list stored under the key. A missing key, an empty text, text that does not parse and a
 * stored value that is not a list all give an empty list (the next write replaces it). Each read
 * gives a list of its own: changing it changes nothing stored.
 */
export function readList<T>(key: string): T[] {
  return (readParsedList(key) as T[] | null) ?? [];
}

/** Resolves to whether the list was kept (see `writeStorage`). */
export function writeList<T>(key: string, list: readonly T[]): Promise<boolean> {
  return writeParsedList(key, list);
}
