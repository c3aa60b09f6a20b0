// Timers as a value, so the editor's debounces run on fake clocks in tests.

export type TimerId = ReturnType<typeof setTimeout>;

export interface Timers {
  setTimeout(fn: () => void, ms: number): TimerId;
  clearTimeout(id: TimerId): void;
}

export const browserTimers: Timers = {
  setTimeout: (fn, ms) => setTimeout(fn, ms),
  clearTimeout: (id) => clearTimeout(id),
};

/** One restartable timer: `start` cancels the waiting run and schedules a new one. */
export class Debounce {
  private id: TimerId | null = null;
  private waiting: (() => void) | null = null;

  constructor(private readonly timers: Timers) {}

  start(ms: number, fn: () => void): void {
    this.cancel();
    this.waiting = fn;
    this.id = this.timers.setTimeout(() => this.flush(), ms);
  }

  cancel(): void {
    if (this.id !== null) this.timers.clearTimeout(this.id);
    this.id = null;
    this.waiting = null;
  }

  /** Runs the waiting call now, if there is one. */
  flush(): void {
    const fn = this.waiting;
    this.cancel();
    fn?.();
  }

  get pending(): boolean {
    return this.id !== null;
  }
}
