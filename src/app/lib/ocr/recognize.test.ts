import { describe, expect, it, vi } from "vitest";
import type { RecognitionWorker } from "./engine";
import { startRecognition, type RecognitionOutcome } from "./recognize";

function fakeWorker(result: Promise<string>): RecognitionWorker & { terminate: ReturnType<typeof vi.fn> } {
  return {
    recognize: vi.fn(() => result.then((text) => ({ data: { text } }))),
    terminate: vi.fn().mockResolvedValue(undefined),
  };
}

function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

describe("startRecognition", () => {
  it("reports the trimmed text, or an error when the engine cannot start", async () => {
    const outcomes: RecognitionOutcome[] = [];
    await new Promise<void>((done) =>
      startRecognition(
        "data:a",
        () => Promise.resolve(fakeWorker(Promise.resolve("\n  x = 1  \n"))),
        (o) => {
          outcomes.push(o);
          done();
        },
      ),
    );
    await new Promise<void>((done) =>
      startRecognition(
        "data:a",
        () => Promise.reject(new Error("no engine")),
        (o) => {
          outcomes.push(o);
          done();
        },
      ),
    );
    expect(outcomes).toEqual([{ status: "done", text: "x = 1" }, { status: "error" }]);
  });

  it("drops the result of a recognition cancelled while it reads, whose worker is ended and replaced", async () => {
    const first = deferred<string>();
    const second = deferred<string>();
    const workers = [fakeWorker(first.promise), fakeWorker(second.promise)];
    const create = vi.fn(() => Promise.resolve(workers[create.mock.calls.length - 1]));
    const seen: RecognitionOutcome[] = [];

    const cancelFirst = startRecognition("data:old", create, (o) => seen.push(o));
    await vi.waitFor(() => expect(workers[0].recognize).toHaveBeenCalledWith("data:old"));
    const secondDone = new Promise<void>((done) =>
      startRecognition("data:new", create, (o) => {
        seen.push(o);
        done();
      }),
    );
    cancelFirst();
    second.resolve("new");
    first.resolve("old");
    await secondDone;
    expect(workers[0].terminate).toHaveBeenCalled();
    expect(workers[1].recognize).toHaveBeenCalledWith("data:new");
    expect(seen).toEqual([{ status: "done", text: "new" }]);
    expect(create).toHaveBeenCalledTimes(2);
  });
});
