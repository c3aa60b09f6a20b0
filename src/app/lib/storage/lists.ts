import { readStorage, writeStorage } from "./cache";

/**
 * The list stored under the key. A missing key, an empty text, text that does not parse and a
 * stored value that is not a list all give an empty list (the next write replaces it).
 */
export function readList<T>(key: string): T[] {
  const text = readStorage(key);
  if (!text) return [];
  try {
    const value: unknown = JSON.parse(text);
    return Array.isArray(value) ? (value as T[]) : [];
  } catch {
    return [];
  }
}

/** Resolves to whether the list was kept (see `writeStorage`). */
export function writeList<T>(key: string, list: readonly T[]): Promise<boolean> {
  return writeStorage(key, JSON.stringify(list));
}
