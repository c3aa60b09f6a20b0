export { createTesseractWorker, type CreateRecognitionWorker, type RecognitionWorker } from "./engine";
export { startRecognition, type RecognitionOutcome } from "./recognize";
export { RecognitionCancelled, RecognitionEngine, recognitionEngineFor, type RecognitionRun } from "./ready-worker";
