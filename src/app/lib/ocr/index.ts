export { createTesseractWorker, type CreateRecognitionWorker, type RecognitionWorker } from "./engine";
export { startRecognition, type RecognitionOutcome } from "./recognize";
