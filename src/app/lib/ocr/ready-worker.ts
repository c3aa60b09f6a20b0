// One recognition worker kept ready and reused from picture to picture: starting a worker and
// loading its model costs a fixed few hundred milliseconds that would otherwise come with every
// picture. The engine cannot stop a recognition half way, so a run that is cancelled while it
// reads ends its worker; the next picture gets a fresh one, started at once.

import type { CreateRecognitionWorker, RecognitionWorker } from "./engine";

/** The reason a cancelled run's result promise rejects with. */
export class RecognitionCancelled extends Error {
  constructor() {
    super("recognition cancelled");
    this.name = "RecognitionCancelled";
  }
}

export interface RecognitionRun {
  /** The recognised text; rejects with the engine's failure or `RecognitionCancelled`. */
  result: Promise<string>;
  /** Ends the run: its result is never delivered, and a worker still reading for it is ended. */
  cancel(): void;
}

export class RecognitionEngine {
  /** The worker kept for the next picture (starting or started); null: none. */
  private ready: Promise<RecognitionWorker> | null = null;
  /** Runs go one after another: settles when the last run queued has finished or was cancelled. */
  private queue: Promise<unknown> = Promise.resolve();

  constructor(private readonly create: CreateRecognitionWorker) {}

  /** Starts a worker when none is there yet, so that the next picture does not wait for one. */
  warm(): void {
    this.worker().catch(() => undefined);
  }

  private worker(): Promise<RecognitionWorker> {
    if (!this.ready) {
      const started = this.create();
      this.ready = started;
      // A worker that could not start is not kept: the next run tries again.
      started.catch(() => {
        if (this.ready === started) this.ready = null;
      });
    }
    return this.ready;
  }

  /** Ends a worker and forgets it, when it is the one kept. */
  private discard(worker: Promise<RecognitionWorker>): void {
    if (this.ready === worker) this.ready = null;
    worker.then((w) => w.terminate()).catch(() => undefined);
  }

  /** Reads one picture with the kept worker, after the runs queued before it. */
  run(image: string): RecognitionRun {
    let cancelled = false;
    let reading: Promise<RecognitionWorker> | null = null;
    let stop!: (reason: RecognitionCancelled) => void;
    const stopped = new Promise<never>((_, reject) => {
      stop = reject;
    });
    stopped.catch(() => undefined);

    const work = this.queue.then(async () => {
      if (cancelled) throw new RecognitionCancelled();
      const worker = this.worker();
      const w = await worker;
      if (cancelled) throw new RecognitionCancelled(); // cancelled while it started: keep it
      reading = worker;
      try {
        return (await w.recognize(image)).data.text;
      } catch (error) {
        // A failed read ends the worker too: it may be left in any state.
        if (!cancelled) this.discard(worker);
        throw error;
      } finally {
        reading = null;
      }
    });
    // A worker ended half way may never answer: the queue goes on when the run was cancelled.
    const result = Promise.race([work, stopped]);
    this.queue = result.catch(() => undefined);

    return {
      result,
      cancel: () => {
        if (cancelled) return;
        cancelled = true;
        if (reading) {
          this.discard(reading);
          this.warm();
        }
        stop(new RecognitionCancelled());
      },
    };
  }
}

const engines = new WeakMap<CreateRecognitionWorker, RecognitionEngine>();

/** The one engine for this way of creating workers: every panel opened shares its worker. */
export function recognitionEngineFor(create: CreateRecognitionWorker): RecognitionEngine {
  let engine = engines.get(create);
  if (!engine) {
    engine = new RecognitionEngine(create);
    engines.set(create, engine);
  }
  return engine;
}
