// The page's side of the engine drivers (harness.mjs for Chromium, webkit_driver.py for WebKitGTK):
// the driver calls window.__harness.step(input) until the page answers { action: "done" }. The page
// may instead ask for a screenshot of a rectangle of the viewport, which comes back in the input
// of the next step.

export interface Rect {
  x: number;
  y: number;
  width: number;
  height: number;
}

export interface HarnessIO {
  /** A PNG data URL of the given viewport rectangle as the engine shows it. */
  screenshot(rect: Rect): Promise<string>;
}

type Request = { action: "screenshot"; rect: Rect } | { action: "done"; report: unknown };
interface StepInput {
  screenshot?: string;
  error?: string;
}

declare global {
  interface Window {
    __harness?: { step(input: StepInput): Promise<Request> };
  }
}

export function installHarness(run: (io: HarnessIO) => Promise<unknown>): void {
  let started = false;
  let answer: ((request: Request) => void) | null = null;
  let awaitingInput: ((input: StepInput) => void) | null = null;

  const send = (request: Request) => {
    const deliver = answer;
    answer = null;
    deliver?.(request);
  };

  const io: HarnessIO = {
    screenshot(rect) {
      return new Promise((resolve, reject) => {
        awaitingInput = (input) => (input.screenshot ? resolve(input.screenshot) : reject(new Error(input.error ?? "no screenshot")));
        send({ action: "screenshot", rect });
      });
    },
  };

  window.__harness = {
    step(input) {
      return new Promise<Request>((resolve) => {
        answer = resolve;
        if (!started) {
          started = true;
          run(io).then(
            (report) => send({ action: "done", report }),
            (error: unknown) => send({ action: "done", report: { error: String((error as Error)?.stack ?? error) } }),
          );
          return;
        }
        const waiting = awaitingInput;
        awaitingInput = null;
        waiting?.(input);
      });
    },
  };
}
