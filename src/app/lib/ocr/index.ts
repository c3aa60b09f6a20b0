export { createTesseractWorker, type CreateRecognitionWorker, type RecognitionWorker } from "./engine";
export { recognizeText, startRecognition, type RecognitionOutcome } from "./recognize";
