// The undo history of the edit settings. It watches the editor after every render: a burst of
// changes becomes one snapshot 200 ms after its last change; undo and redo apply snapshots and
// hold recording off until 300 ms after the last render that followed them. Pictures are never
// kept here, only settings.

import type { EditParams } from "../edit/params";
import { browserTimers, Debounce, type Timers } from "./timers";

export const historyLimit = 50;
export const recordDelayMs = 200;
export const restoringWindowMs = 300;

export interface HistoryFlags {
  canUndo: boolean;
  canRedo: boolean;
}

export class EditHistory {
  private entries: EditParams[] = [];
  private index = -1;
  private restoring = false;
  /** undefined until the first render has been seen. */
  private startedFor: string | null | undefined = undefined;
  private lastParams: EditParams | null = null;
  private flags: HistoryFlags = { canUndo: false, canRedo: false };
  private readonly record: Debounce;
  private readonly restoringEnd: Debounce;
  private readonly flagsReset: Debounce;
  private readonly listeners = new Set<() => void>();

  constructor(
    private readonly apply: (params: EditParams) => void,
    timers: Timers = browserTimers,
  ) {
    this.record = new Debounce(timers);
    this.restoringEnd = new Debounce(timers);
    this.flagsReset = new Debounce(timers);
  }

  /** Called after every render with the picture and the settings as rendered. */
  observe(image: string | null, params: EditParams): void {
    const changed = params !== this.lastParams;
    this.lastParams = params;
    if (image !== this.startedFor) {
      this.start(image, params);
    } else if (changed && image !== null) {
      const restoringAtRender = this.restoring;
      this.record.start(recordDelayMs, () => {
        if (!restoringAtRender) this.push(params);
      });
    }
    if (this.restoring) this.restoringEnd.start(restoringWindowMs, () => (this.restoring = false));
  }

  undo(): void {
    if (this.index <= 0) return;
    this.index -= 1;
    this.restoring = true;
    this.apply(this.entries[this.index]!);
    this.publish({ canUndo: this.index > 0, canRedo: true });
  }

  redo(): void {
    if (this.index >= this.entries.length - 1) return;
    this.index += 1;
    this.restoring = true;
    this.apply(this.entries[this.index]!);
    this.publish({ canUndo: true, canRedo: this.index < this.entries.length - 1 });
  }

  getFlags(): HistoryFlags {
    return this.flags;
  }

  /** For tests and the debugger: the number of snapshots and the index. */
  get size(): number {
    return this.entries.length;
  }

  get position(): number {
    return this.index;
  }

  subscribe(listener: () => void): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  dispose(): void {
    this.record.cancel();
    this.restoringEnd.cancel();
    this.flagsReset.cancel();
  }

  private start(image: string | null, params: EditParams): void {
    this.startedFor = image;
    this.record.cancel();
    this.entries = image !== null ? [params] : [];
    this.index = image !== null ? 0 : -1;
    this.flagsReset.start(0, () => this.publish({ canUndo: false, canRedo: false }));
  }

  private push(params: EditParams): void {
    this.entries = this.entries.slice(0, this.index + 1);
    this.entries.push(params);
    if (this.entries.length > historyLimit) this.entries.shift();
    this.index = this.entries.length - 1;
    this.publish({ canUndo: true, canRedo: false });
  }

  private publish(flags: HistoryFlags): void {
    if (flags.canUndo === this.flags.canUndo && flags.canRedo === this.flags.canRedo) return;
    this.flags = flags;
    for (const listener of [...this.listeners]) listener();
  }
}
