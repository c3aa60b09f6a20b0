// Sizes read from real encoders' files (ImageMagick's), and from the same files broken the ways
// a stored text can be: cut short, a wrong chunk or marker, no frame before the scan.

import { execFileSync } from "node:child_process";
import { describe, expect, it } from "vitest";
import { dataUrlBytes, readImageHeader, type ImageHeader } from "./image-header";

function encode(format: string, width: number, height: number, ...options: string[]): Uint8Array {
  return new Uint8Array(execFileSync("convert", ["-size", `${width}x${height}`, "gradient:red-blue", ...options, `${format}:-`]));
}

function edited(bytes: Uint8Array, change: (copy: Uint8Array) => void): Uint8Array {
  const copy = bytes.slice();
  change(copy);
  return copy;
}

const png = encode("png", 301, 17);
const jpeg = encode("jpeg", 1920, 1080);
const sofAt = (b: Uint8Array) => b.findIndex((v, i) => v === 0xff && b[i + 1] === 0xc0);

const cases: [string, Uint8Array, ImageHeader | null][] = [
  ["PNG", png, { format: "PNG", width: 301, height: 17 }],
  ["PNG, 16-bit with alpha", encode("png64", 5, 4000), { format: "PNG", width: 5, height: 4000 }],
  ["JPEG, baseline", jpeg, { format: "JPEG", width: 1920, height: 1080 }],
  ["JPEG, progressive", encode("jpeg", 640, 3, "-interlace", "JPEG"), { format: "JPEG", width: 640, height: 3 }],
  ["JPEG, frame after a long comment", encode("jpeg", 33, 44, "-set", "comment", "x".repeat(9000)), { format: "JPEG", width: 33, height: 44 }],
  ["WebP, lossy", encode("webp", 37, 21), { format: "WEBP", width: 37, height: 21 }],
  ["WebP, lossless", encode("webp", 9999, 2, "-define", "webp:lossless=true"), { format: "WEBP", width: 9999, height: 2 }],
  ["WebP, extended (alpha)", encode("webp", 300, 200, "-alpha", "set", "-channel", "A", "-evaluate", "set", "50%"), { format: "WEBP", width: 300, height: 200 }],
  ["GIF", encode("gif", 12, 34), { format: "GIF", width: 12, height: 34 }],
  ["BMP", encode("bmp", 56, 78), { format: "BMP", width: 56, height: 78 }],
  ["PNG cut inside its header", png.subarray(0, 20), null],
  ["PNG whose first chunk is not IHDR", edited(png, (b) => b.set([0x49, 0x44, 0x41, 0x54], 12)), null],
  ["PNG of width 0", edited(png, (b) => b.set([0, 0, 0, 0], 16)), null],
  ["JPEG cut before its frame", jpeg.subarray(0, sofAt(jpeg)), null],
  ["JPEG with a byte that is no marker", edited(jpeg, (b) => (b[2 + 2 + ((b[4] << 8) | b[5])] = 0x00)), null],
  ["JPEG of height 0", edited(jpeg, (b) => b.set([0, 0], sofAt(jpeg) + 5)), null],
  ["JPEG start alone", Uint8Array.from([0xff, 0xd8, 0xff]), null],
  ["WebP lossy without its start code", edited(encode("webp", 37, 21), (b) => (b[23] = 0)), null],
  ["WebP cut short", encode("webp", 37, 21).subarray(0, 24), null],
  ["text", new TextEncoder().encode("hello, this is not a picture"), null],
  ["nothing", new Uint8Array(0), null],
];

describe("readImageHeader", () => {
  it.each(cases)("%s", (_name, bytes, expected) => {
    expect(readImageHeader(bytes)).toEqual(expected);
  });
});

describe("the header of a data URL's picture", () => {
  const b64 = (bytes: Uint8Array) => Buffer.from(bytes).toString("base64");
  it.each([
    ["JPEG data under a PNG label", `data:image/png;base64,${b64(jpeg)}`, { format: "JPEG", width: 1920, height: 1080 }],
    ["JPEG frame after a long comment", `data:image/jpeg;base64,${b64(encode("jpeg", 33, 44, "-set", "comment", "x".repeat(9000)))}`, { format: "JPEG", width: 33, height: 44 }],
    ["percent-encoded PNG", `data:image/png,${Array.from(png, (b) => `%${b.toString(16).padStart(2, "0")}`).join("")}`, { format: "PNG", width: 301, height: 17 }],
    ["broken base64", "data:image/png;base64,!!!!", null],
    ["a web address", "https://example.com/a.png", null],
  ])("%s", (_name, url, expected) => {
    const bytes = dataUrlBytes(url);
    expect(bytes && readImageHeader(bytes)).toEqual(expected);
  });

  it("reads only the head of a long data URL when it holds the header", () => {
    const head = dataUrlBytes(`data:image/jpeg;base64,${b64(jpeg)}`, 4096);
    expect(head?.length).toBe(3072);
    expect(readImageHeader(head!)).toEqual({ format: "JPEG", width: 1920, height: 1080 });
  });
});
