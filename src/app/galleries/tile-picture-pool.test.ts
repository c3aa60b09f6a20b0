import { describe, expect, it } from "vitest";
import { TilePicturePool } from "./tile-picture-pool";

/** Later tasks, run when the test says. */
function queue() {
  const tasks: (() => void)[] = [];
  const later = (work: () => void) => void tasks.push(work);
  const runOne = () => tasks.shift()?.();
  const runAll = () => {
    while (tasks.length > 0) runOne();
  };
  return { tasks, later, runOne, runAll };
}

const picture = (n: number) => `data:image/jpeg;base64,p${n}`;
const attributes = (img: HTMLImageElement) =>
  ["src", "alt", "draggable", "decoding", "loading", "class"].map((name) => img.getAttribute(name));

describe("TilePicturePool", () => {
  it("makes the elements in later tasks, a few at a time, and each picture once", () => {
    const { tasks, later, runOne, runAll } = queue();
    const pool = new TilePicturePool(later);
    const urls = Array.from({ length: 10 }, (_, n) => picture(n));
    pool.prepare(urls);
    expect([pool.size, tasks.length]).toEqual([0, 1]);
    runOne();
    expect(pool.size).toBe(4);
    // Asking again meanwhile neither queues a second task nor makes any picture twice.
    pool.prepare(urls);
    expect(tasks.length).toBe(1);
    runAll();
    expect(pool.size).toBe(10);
    const ready = pool.take(picture(3));
    pool.prepare(urls);
    expect([tasks.length, pool.take(picture(3))]).toEqual([0, ready]);
  });

  it("lets go of the pictures no longer named and gives a new element while the ready one is on a tile", () => {
    const { later, runAll } = queue();
    const pool = new TilePicturePool(later);
    pool.prepare([picture(1), picture(2)]);
    runAll();
    const first = pool.take(picture(1));
    const tile = document.createElement("div");
    document.body.append(tile);
    tile.append(first);
    // The same picture on a second tile (a record listed twice) gets an element of its own.
    const second = pool.take(picture(1));
    expect(second).not.toBe(first);
    expect(attributes(second)).toEqual(attributes(first));
    first.remove();
    expect(pool.take(picture(1))).toBe(first);

    pool.prepare([picture(2)]);
    expect(pool.size).toBe(1);
    expect(pool.take(picture(1))).not.toBe(first);
    tile.remove();
  });

});
