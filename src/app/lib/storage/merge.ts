// One value of a picture key out of the two places it may be kept: the durable store and a copy
// left in local storage by a session in which the durable store did not open in time. Neither is
// thrown away unread: two lists become one, a snapshot is the later session's.

import { captureListLimit, storageKeys } from "./keys";

interface Keyed {
  id?: unknown;
  timestamp?: unknown;
}

function parseList(text: string): Keyed[] | null {
  try {
    const value: unknown = JSON.parse(text);
    return Array.isArray(value) ? (value as Keyed[]) : null;
  } catch {
    return null;
  }
}

function time(item: Keyed): number {
  return typeof item.timestamp === "number" ? item.timestamp : 0;
}

/**
 * The value to keep for `key`. Lists: every record of both, once by id, newest first (captures
 * keep their newest 30, as every addition does). Anything else: the local copy, which only a
 * later session can have written (a successful move removes it from local storage).
 */
export function mergeStoredValues(key: string, durable: string, local: string): string {
  if (durable === local) return durable;
  const kept = parseList(durable);
  const later = parseList(local);
  if (!kept || !later) return local;
  const seen = new Set<unknown>();
  const merged: Keyed[] = [];
  for (const item of [...later, ...kept]) {
    const id = item && typeof item === "object" ? item.id : undefined;
    if (id !== undefined && seen.has(id)) continue;
    if (id !== undefined) seen.add(id);
    merged.push(item);
  }
  // A stable sort: records of one time keep the later session's order.
  merged.sort((a, b) => time(b) - time(a));
  return JSON.stringify(key === storageKeys.captures ? merged.slice(0, captureListLimit) : merged);
}
