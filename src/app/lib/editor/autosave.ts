// Keeps the editor's picture and settings in storage so that a restart brings them back: the
// picture at every change, the whole edit state 300 ms after the last change of a burst.

import type { EditParams } from "../edit/params";
import type { EditState } from "../storage";
import { trackWrite } from "../storage/pending-writes";
import { browserTimers, Debounce, type Timers } from "./timers";

export const autosaveDelayMs = 300;

export interface AutosaveDeps {
  setCurrentCapture(image: string | null): Promise<void>;
  saveEditState(state: EditState): Promise<void>;
  /** A write that could not be kept. */
  onFailure(error: unknown): void;
  /**
   * Runs work after the next frame is painted: a new picture is shown before its thumbnail is
   * made. Calls run in the order made.
   */
  afterPaint?(work: () => void): void;
}

export class Autosave {
  private seen = false;
  private image: string | null = null;
  private params: EditParams | null = null;
  private dark = false;
  private imageGeneration = 0;
  /** The picture's write while it waits for the next frame. */
  private waitingKeep: (() => void) | null = null;
  private readonly save: Debounce;

  constructor(
    private readonly deps: AutosaveDeps,
    timers: Timers = browserTimers,
  ) {
    this.save = new Debounce(timers);
  }

  /** Called after every render; the first call stores the restored state afresh. */
  observe(image: string | null, params: EditParams, dark: boolean): void {
    const first = !this.seen;
    const imageChanged = first || image !== this.image;
    const changed = imageChanged || params !== this.params || dark !== this.dark;
    this.seen = true;
    this.image = image;
    this.params = params;
    this.dark = dark;
    if (imageChanged) {
      const keep = () => {
        this.waitingKeep = null;
        void trackWrite(this.deps.setCurrentCapture(image).catch((e: unknown) => this.deps.onFailure(e)));
      };
      // A removal is not deferred, so a thumbnail waiting for the frame must not outlive it.
      const generation = ++this.imageGeneration;
      this.waitingKeep = null;
      if (image === null || !this.deps.afterPaint) keep();
      else {
        this.waitingKeep = keep;
        this.deps.afterPaint(() => {
          if (generation === this.imageGeneration && this.waitingKeep === keep) keep();
        });
      }
    }
    if (image === null) {
      this.save.cancel();
      return;
    }
    if (!changed) return;
    this.save.start(autosaveDelayMs, () => {
      const state: EditState = { capturedImage: image, ...params, dark };
      void trackWrite(this.deps.saveEditState(state).catch((e: unknown) => this.deps.onFailure(e)));
    });
  }

  /** Starts the writes still waiting (for the frame, or for the end of a burst) now. */
  flush(): void {
    this.waitingKeep?.();
    this.save.flush();
  }

  dispose(): void {
    this.save.cancel();
  }
}
