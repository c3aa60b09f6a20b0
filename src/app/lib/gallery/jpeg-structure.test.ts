// Whole JPEG files from a real encoder (ImageMagick's) in the layouts encoders write, and the same
// files broken after a header that still reads well: the web view shows every broken one grey.

import { execFileSync } from "node:child_process";
import { describe, expect, it } from "vitest";
import { isWholeJpeg } from "./jpeg-structure";

function jpeg(...options: string[]): Uint8Array {
  return new Uint8Array(execFileSync("convert", ["-size", "320x200", "plasma:", "+noise", "Gaussian", ...options, "jpeg:-"]));
}

const baseline = jpeg();
const progressive = jpeg("-interlace", "JPEG");
const marker = (b: Uint8Array, code: number) => b.findIndex((v, i) => v === 0xff && b[i + 1] === code);
const scanData = (b: Uint8Array) => marker(b, 0xda) + 2 + ((b[marker(b, 0xda) + 2] << 8) | b[marker(b, 0xda) + 3]);
const join = (...parts: ArrayLike<number>[]) => Uint8Array.from(parts.flatMap((p) => Array.from(p)));
const half = (b: Uint8Array) => b.subarray(0, Math.floor(b.length / 2));

describe("isWholeJpeg", () => {
  it.each<[string, Uint8Array, boolean]>([
    ["baseline", baseline, true],
    ["progressive, many scans", progressive, true],
    ["restart markers in the scan", jpeg("-define", "jpeg:restart-interval=1"), true],
    ["grey, one component", jpeg("-colorspace", "Gray"), true],
    ["a long comment before the frame", jpeg("-set", "comment", "x".repeat(9000)), true],
    ["bytes after the end of the image", join(baseline, [0, 1, 2, 3]), true],
    ["cut in the middle of the scan", half(baseline), false],
    ["progressive, cut after some scans", half(progressive), false],
    ["only its end-of-image marker missing", baseline.subarray(0, baseline.length - 2), false],
    ["header alone, no scan", baseline.subarray(0, marker(baseline, 0xda)), false],
    ["scan data cut right after its header", baseline.subarray(0, scanData(baseline)), false],
    ["end-of-image marker right after the header", join(baseline.subarray(0, marker(baseline, 0xda)), [0xff, 0xd9]), false],
    // A segment marker inside the coded data, with a length that runs past the file.
    ["a stray marker in the coded data", join(baseline.subarray(0, scanData(baseline) + 40), [0xff, 0xc4, 0xff, 0xff], baseline.subarray(scanData(baseline) + 44)), false],
    ["a second start of image", join(baseline.subarray(0, scanData(baseline) + 40), [0xff, 0xd8], baseline.subarray(scanData(baseline) + 42)), false],
    ["a segment whose length runs past the file", join(baseline.subarray(0, 4), [0xff, 0xff], baseline.subarray(6)), false],
    ["scan before any frame", join([0xff, 0xd8], baseline.subarray(marker(baseline, 0xda))), false],
    ["start of image alone", Uint8Array.from([0xff, 0xd8, 0xff, 0xd9]), false],
    ["nothing", new Uint8Array(0), false],
  ])("%s", (_name, bytes, whole) => {
    expect(isWholeJpeg(bytes)).toBe(whole);
  });
});
