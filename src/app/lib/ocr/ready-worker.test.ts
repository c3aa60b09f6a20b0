import { describe, expect, it, vi } from "vitest";
import type { RecognitionWorker } from "./engine";
import { RecognitionCancelled, RecognitionEngine } from "./ready-worker";

/** A stand-in worker: each picture's read waits until the test answers it (or never, when not answered). */
function controlledWorker() {
  const answers = new Map<string, { resolve: (text: string) => void; reject: (error: Error) => void }>();
  const worker = {
    recognize: vi.fn(
      (image: string) =>
        new Promise<{ data: { text: string } }>((resolve, reject) =>
          answers.set(image, { resolve: (text) => resolve({ data: { text } }), reject }),
        ),
    ),
    terminate: vi.fn().mockResolvedValue(undefined),
  } satisfies RecognitionWorker;
  const reading = (image: string) => vi.waitFor(() => expect(answers.has(image)).toBe(true));
  return { worker, answers, reading };
}

function engineWith(workers: ReturnType<typeof controlledWorker>[]) {
  const create = vi.fn(() => {
    const next = workers[create.mock.calls.length - 1];
    return next ? Promise.resolve<RecognitionWorker>(next.worker) : Promise.reject(new Error("no engine"));
  });
  return { engine: new RecognitionEngine(create), create };
}

describe("RecognitionEngine", () => {
  it("reads picture after picture with one worker, started ahead by warm", async () => {
    const one = controlledWorker();
    const { engine, create } = engineWith([one]);
    engine.warm();
    expect(create).toHaveBeenCalledTimes(1);
    for (const image of ["data:a", "data:b", "data:c"]) {
      const run = engine.run(image);
      await one.reading(image);
      one.answers.get(image)!.resolve(`text of ${image}`);
      expect(await run.result).toBe(`text of ${image}`);
    }
    expect(create).toHaveBeenCalledTimes(1);
    expect(one.worker.terminate).not.toHaveBeenCalled();
  });

  it("ends the worker of a run cancelled while it reads, and the next picture gets a fresh one at once", async () => {
    const [old, fresh] = [controlledWorker(), controlledWorker()];
    const { engine, create } = engineWith([old, fresh]);
    const first = engine.run("data:old");
    await old.reading("data:old");
    first.cancel();
    await expect(first.result).rejects.toBeInstanceOf(RecognitionCancelled);
    expect(old.worker.terminate).toHaveBeenCalledTimes(1);
    // The replacement is started by the cancel, before any picture asks for it.
    expect(create).toHaveBeenCalledTimes(2);

    // The ended worker never answers; the next run does not wait for it.
    const second = engine.run("data:new");
    await fresh.reading("data:new");
    fresh.answers.get("data:new")!.resolve("new");
    expect(await second.result).toBe("new");
    expect(old.worker.recognize).toHaveBeenCalledTimes(1);
  });

  it("a late answer of a cancelled run reaches nobody", async () => {
    const [old, fresh] = [controlledWorker(), controlledWorker()];
    const { engine } = engineWith([old, fresh]);
    const first = engine.run("data:old");
    const delivered = vi.fn();
    first.result.then(delivered, () => undefined);
    await old.reading("data:old");
    first.cancel();
    old.answers.get("data:old")!.resolve("stale");
    const second = engine.run("data:new");
    await fresh.reading("data:new");
    fresh.answers.get("data:new")!.resolve("new");
    expect(await second.result).toBe("new");
    expect(delivered).not.toHaveBeenCalled();
  });

  it("a run cancelled while it waits its turn never reads, and the worker is kept", async () => {
    const one = controlledWorker();
    const { engine, create } = engineWith([one]);
    const first = engine.run("data:a");
    const queued = engine.run("data:b");
    queued.cancel();
    await one.reading("data:a");
    one.answers.get("data:a")!.resolve("a");
    expect(await first.result).toBe("a");
    await expect(queued.result).rejects.toBeInstanceOf(RecognitionCancelled);
    const third = engine.run("data:c");
    await one.reading("data:c");
    one.answers.get("data:c")!.resolve("c");
    expect(await third.result).toBe("c");
    expect(one.worker.recognize.mock.calls.map(([image]) => image)).toEqual(["data:a", "data:c"]);
    expect(create).toHaveBeenCalledTimes(1);
    expect(one.worker.terminate).not.toHaveBeenCalled();
  });

  it("ends a worker whose read failed, and tries again after a worker that could not start", async () => {
    const [broken, next] = [controlledWorker(), controlledWorker()];
    const create = vi
      .fn<() => Promise<RecognitionWorker>>()
      .mockRejectedValueOnce(new Error("no engine"))
      .mockResolvedValueOnce(broken.worker)
      .mockResolvedValueOnce(next.worker);
    const engine = new RecognitionEngine(create);

    await expect(engine.run("data:a").result).rejects.toThrow("no engine");
    const failing = engine.run("data:unreadable");
    await broken.reading("data:unreadable");
    broken.answers.get("data:unreadable")!.reject(new Error("unreadable picture"));
    await expect(failing.result).rejects.toThrow("unreadable picture");
    expect(broken.worker.terminate).toHaveBeenCalledTimes(1);

    const ok = engine.run("data:b");
    await next.reading("data:b");
    next.answers.get("data:b")!.resolve("b");
    expect(await ok.result).toBe("b");
    expect(create).toHaveBeenCalledTimes(3);
  });
});
