import type { CreateRecognitionWorker } from "./engine";
import { recognitionEngineFor } from "./ready-worker";

export type RecognitionOutcome = { status: "done"; text: string } | { status: "error" };

/**
 * Starts reading a picture with the worker kept for `createWorker` (started by the first picture
 * and reused by the later ones); `onOutcome` is called once with the trimmed text or the failure,
 * unless the returned cancel function was called first (the picture changed or the panel closed),
 * which also ends the work still running for it.
 */
export function startRecognition(
  image: string,
  createWorker: CreateRecognitionWorker,
  onOutcome: (outcome: RecognitionOutcome) => void,
): () => void {
  let cancelled = false;
  const run = recognitionEngineFor(createWorker).run(image);
  run.result.then(
    (text) => {
      if (!cancelled) onOutcome({ status: "done", text: text.trim() });
    },
    () => {
      if (!cancelled) onOutcome({ status: "error" });
    },
  );
  return () => {
    cancelled = true;
    run.cancel();
  };
}
