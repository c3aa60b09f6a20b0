import { afterEach, describe, expect, it, vi } from "vitest";
import { PictureConnection } from "./picture-db";

/** Stands for one connection: it dies as when the web view's network process is killed. */
class FakeConnection extends EventTarget {
  dead = false;
  closed = false;
  constructor(readonly n: number) {
    super();
  }
  close() {
    this.closed = true;
  }
  kill() {
    this.dead = true;
    this.dispatchEvent(new Event("close"));
  }
}

function connections() {
  const made: FakeConnection[] = [];
  const open = vi.fn(async () => {
    const db = new FakeConnection(made.length);
    made.push(db);
    return db as unknown as IDBDatabase;
  });
  return { made, open };
}

/** A write on the connection: fails on a dead one, as WebKit's "database connection is closing". */
const write = (db: IDBDatabase) => {
  const fake = db as unknown as FakeConnection;
  return fake.dead ? Promise.reject(new DOMException("database connection is closing", "InvalidStateError")) : Promise.resolve(fake.n);
};

afterEach(() => vi.restoreAllMocks());

describe("PictureConnection", () => {
  it("opens the database again when its connection closes, and writes go to the new one", async () => {
    const { made, open } = connections();
    const first = new FakeConnection(-1);
    const connection = new PictureConnection(open, first as unknown as IDBDatabase);
    expect(await connection.run(write)).toBe(-1);
    first.kill();
    expect(await connection.run(write)).toBe(0);
    expect(await connection.run(write)).toBe(0);
    expect(open).toHaveBeenCalledTimes(1);
    expect(made).toHaveLength(1);
  });

  it("a write that fails is tried once more on a connection opened anew", async () => {
    vi.spyOn(console, "warn").mockImplementation(() => {});
    const { open } = connections();
    const first = new FakeConnection(-1);
    first.dead = true; // dead, and the close event has not come (yet)
    const connection = new PictureConnection(open, first as unknown as IDBDatabase);
    expect(await connection.run(write)).toBe(0);
    expect(first.closed).toBe(true);
  });

  it("a write that fails on the new connection too is reported to its caller", async () => {
    vi.spyOn(console, "warn").mockImplementation(() => {});
    const open = vi.fn(async () => Object.assign(new FakeConnection(9), { dead: true }) as unknown as IDBDatabase);
    const first = Object.assign(new FakeConnection(-1), { dead: true });
    const connection = new PictureConnection(open, first as unknown as IDBDatabase);
    await expect(connection.run(write)).rejects.toThrow("database connection is closing");
    // The next write starts afresh.
    await expect(connection.run(write)).rejects.toThrow("database connection is closing");
    expect(open).toHaveBeenCalledTimes(2);
  });

  it("a database that does not open again fails the write, and the next write tries to open it again", async () => {
    vi.spyOn(console, "warn").mockImplementation(() => {});
    let fail = true;
    const open = vi.fn(async () => {
      if (fail) throw new Error("the database did not open in time");
      return new FakeConnection(5) as unknown as IDBDatabase;
    });
    const first = new FakeConnection(-1);
    const connection = new PictureConnection(open, first as unknown as IDBDatabase);
    first.kill();
    await expect(connection.run(write)).rejects.toThrow("did not open");
    fail = false;
    expect(await connection.run(write)).toBe(5);
  });
});
