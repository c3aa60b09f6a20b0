// Storage writes that have not landed yet, and the saves still waiting on a timer, so that
// quitting can keep them: the process ends at once when the host is told to quit.

import { releaseFreedMemorySoon } from "../memory/release";

const inFlight = new Set<Promise<unknown>>();
const flushers = new Set<() => void>();

/**
 * Counts the write as pending until it has landed or failed; returns it unchanged. Once the last
 * pending write is over, the memory its data took (the stored lists are written out whole, tens
 * of megabytes with 30 captures) is handed back.
 */
export function trackWrite<T>(write: Promise<T>): Promise<T> {
  inFlight.add(write);
  const settle = () => {
    inFlight.delete(write);
    if (inFlight.size === 0) releaseFreedMemorySoon();
  };
  write.then(settle, settle);
  return write;
}

/** Registers work that starts a waiting save now (a debounce cut short); returns its removal. */
export function onFlush(flush: () => void): () => void {
  flushers.add(flush);
  return () => flushers.delete(flush);
}

/**
 * Starts every waiting save and resolves once all writes have landed or failed, or after
 * `limitMs` at the latest: a store that never answers must not keep the app from quitting.
 */
export async function flushPendingWrites(limitMs: number): Promise<void> {
  for (const flush of [...flushers]) flush();
  let timer: ReturnType<typeof setTimeout> | undefined;
  const limit = new Promise<void>((resolve) => {
    timer = setTimeout(resolve, limitMs);
  });
  const settled = (async () => {
    // A write may start another one (a thumbnail, then the list): wait until none is left.
    while (inFlight.size > 0) await Promise.allSettled([...inFlight]);
  })();
  await Promise.race([settled, limit]);
  clearTimeout(timer);
}
