// The undo history of the edit settings, as part of the editor's state and worked out from the
// actions alone. A burst of changes becomes one snapshot when the record timer fires 200 ms
// after its last change; undo and redo apply snapshots and hold recording off until the
// restoring timer fires 300 ms after the last action that followed them. The two timers are
// effects, and their firing comes back as an action, so the history is a pure function of the
// action stream. Pictures are never kept here, only settings.

import type { EditParams } from "../edit/params";

export const historyLimit = 50;
export const recordDelayMs = 200;
export const restoringWindowMs = 300;

export interface HistoryFlags {
  canUndo: boolean;
  canRedo: boolean;
}

export interface History {
  /** Snapshots, oldest first. */
  entries: readonly EditParams[];
  /** The snapshot shown now; -1 while there are none. */
  index: number;
  /** An undo or redo was applied and its restoring window has not ended. */
  restoring: boolean;
  /** The picture the list was started for. */
  startedFor: string | null;
  /**
   * The settings of a burst's last change, waiting for the record timer; `skip` when that change
   * came while restoring, so the burst records nothing of its own.
   */
  pending: { params: EditParams; skip: boolean } | null;
}

/** With a picture, the one snapshot of its settings; without one, nothing to undo. */
export function startHistory(image: string | null, params: EditParams): History {
  return {
    entries: image !== null ? [params] : [],
    index: image !== null ? 0 : -1,
    restoring: false,
    startedFor: image,
    pending: null,
  };
}

export function historyFlags(history: History): HistoryFlags {
  return { canUndo: history.index > 0, canRedo: history.index < history.entries.length - 1 };
}

/** The history after a step moved the index to `index`, with the snapshot to apply. */
function moveTo(history: History, index: number): { history: History; params: EditParams } {
  return { history: { ...history, index, restoring: true }, params: history.entries[index]! };
}

export function undoHistory(history: History): { history: History; params: EditParams } | null {
  return history.index > 0 ? moveTo(history, history.index - 1) : null;
}

export function redoHistory(history: History): { history: History; params: EditParams } | null {
  return history.index < history.entries.length - 1 ? moveTo(history, history.index + 1) : null;
}

/** The record timer fired: the burst's settings become the newest snapshot, the redo tail is cut. */
export function recordPending(history: History): History {
  const { pending } = history;
  if (pending === null) return history;
  if (pending.skip) return { ...history, pending: null };
  const entries = [...history.entries.slice(0, history.index + 1), pending.params];
  if (entries.length > historyLimit) entries.shift();
  return { ...history, entries, index: entries.length - 1, pending: null };
}

export function endRestoring(history: History): History {
  return history.restoring ? { ...history, restoring: false } : history;
}

export type HistoryTimer = "historyRecord" | "historyRestoring";

/** (Re)starts one of the history's timers; its end comes back as the action "timerFired". */
export type HistoryTimerEffect = { type: "startTimer"; timer: HistoryTimer; ms: number };

/**
 * What the history makes of one step from `before` to `after` (whose history is still the one
 * before's step left): a new picture starts it over, a change of the settings arms the record
 * timer, and any change while restoring pushes the restoring window's end back.
 */
export function followHistory(
  before: { image: string | null; params: EditParams },
  after: { image: string | null; params: EditParams },
  history: History,
  changed: boolean,
): { history: History; effects: HistoryTimerEffect[] } {
  const effects: HistoryTimerEffect[] = [];
  let next = history;
  if (after.image !== history.startedFor) {
    // The waiting recording is dropped with `pending`: its timer then fires on nothing. A
    // restoring window still open stays open for the new picture's first changes.
    next = { ...startHistory(after.image, after.params), restoring: history.restoring };
  } else if (after.params !== before.params && after.image !== null) {
    next = { ...history, pending: { params: after.params, skip: history.restoring } };
    effects.push({ type: "startTimer", timer: "historyRecord", ms: recordDelayMs });
  }
  if (next.restoring && changed) {
    effects.push({ type: "startTimer", timer: "historyRestoring", ms: restoringWindowMs });
  }
  return { history: next, effects };
}
