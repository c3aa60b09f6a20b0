import { describe, expect, it, vi } from "vitest";
import type { RecognitionWorker } from "./engine";
import { startRecognition, type RecognitionOutcome } from "./recognize";

function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

/** A worker whose reading ends when the test says; it tells whether it is still running. */
function fakeWorker() {
  const reading = deferred<string>();
  let ended = false;
  const worker: RecognitionWorker = {
    recognize: vi.fn(() => reading.promise.then((text) => ({ data: { text } }))),
    terminate: vi.fn(async () => {
      ended = true;
    }),
  };
  return { worker, reading, running: () => !ended };
}

/** Starts a recognition; resolves with its one outcome. */
function outcomeOf(start: (onOutcome: (o: RecognitionOutcome) => void) => void): Promise<RecognitionOutcome> {
  return new Promise((resolve) => start(resolve));
}

const flush = () => new Promise((resolve) => setTimeout(resolve, 0));

describe("startRecognition", () => {
  it.each<[string, (reading: ReturnType<typeof deferred<string>>) => void, RecognitionOutcome]>([
    ["a result is trimmed", (r) => r.resolve("\n  x = 1  \n"), { status: "done", text: "x = 1" }],
    ["a picture it cannot read is an error", (r) => r.reject(new Error("unreadable picture")), { status: "error" }],
  ])("%s, and the worker is ended afterwards", async (_name, finish, expected) => {
    const { worker, reading, running } = fakeWorker();
    const outcome = outcomeOf((report) => startRecognition("data:a", () => Promise.resolve(worker), report));
    await vi.waitFor(() => expect(worker.recognize).toHaveBeenCalledWith("data:a"));
    finish(reading);
    expect(await outcome).toEqual(expected);
    await vi.waitFor(() => expect(running()).toBe(false));
  });

  it("an engine that cannot start is an error", async () => {
    const outcome = outcomeOf((report) => startRecognition("data:a", () => Promise.reject(new Error("no engine")), report));
    expect(await outcome).toEqual({ status: "error" });
  });

  it("a cancel ends the running worker at once and drops its result", async () => {
    const first = fakeWorker();
    const second = fakeWorker();
    const workers = [first.worker, second.worker];
    const create = vi.fn(() => Promise.resolve(workers[create.mock.calls.length - 1]));
    const seen: RecognitionOutcome[] = [];

    const cancelFirst = startRecognition("data:old", create, (o) => seen.push(o));
    const secondDone = outcomeOf((report) => startRecognition("data:new", create, report));
    await vi.waitFor(() => expect(first.worker.recognize).toHaveBeenCalled());
    cancelFirst();
    // The old reading has not finished, and nobody waits for it: its worker is gone already.
    expect(first.running()).toBe(false);
    second.reading.resolve("new");
    expect(await secondDone).toEqual({ status: "done", text: "new" });
    first.reading.resolve("old");
    await flush();
    expect(seen).toEqual([]);
    expect(create).toHaveBeenCalledTimes(2);
  });

  it("a cancel while the worker is being made ends it as it arrives, without reading", async () => {
    const { worker, running } = fakeWorker();
    const made = deferred<RecognitionWorker>();
    const seen: RecognitionOutcome[] = [];
    const cancel = startRecognition("data:a", () => made.promise, (o) => seen.push(o));
    cancel();
    made.resolve(worker);
    await vi.waitFor(() => expect(running()).toBe(false));
    expect(worker.recognize).not.toHaveBeenCalled();
    expect(seen).toEqual([]);
  });
});
