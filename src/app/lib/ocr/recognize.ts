import type { CreateRecognitionWorker, RecognitionWorker } from "./engine";

function end(worker: RecognitionWorker): void {
  void worker.terminate().catch(() => undefined);
}

export type RecognitionOutcome = { status: "done"; text: string } | { status: "error" };

/**
 * Starts reading a picture; `onOutcome` is called once with the trimmed text or the failure,
 * unless the returned cancel function was called first (the picture changed or the panel closed).
 * A cancel ends the worker at once: a reading nobody waits for would keep a core busy for seconds.
 */
export function startRecognition(
  image: string,
  createWorker: CreateRecognitionWorker,
  onOutcome: (outcome: RecognitionOutcome) => void,
): () => void {
  let cancelled = false;
  let worker: RecognitionWorker | null = null;
  const report = (outcome: RecognitionOutcome) => {
    if (!cancelled) onOutcome(outcome);
  };
  createWorker().then(
    async (made) => {
      if (cancelled) return end(made);
      worker = made;
      try {
        const result = await made.recognize(image);
        report({ status: "done", text: result.data.text.trim() });
      } catch {
        report({ status: "error" });
      } finally {
        // After a cancel the worker is ended already.
        if (!cancelled) end(made);
      }
    },
    () => report({ status: "error" }),
  );
  return () => {
    if (cancelled) return;
    cancelled = true;
    if (worker) end(worker);
  };
}
