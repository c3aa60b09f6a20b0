// Test pictures: a real encoder's JPEG (ImageMagick's) given the colour profile segment a canvas
// writes, with its description in UTF-16 as Skia's sRGB profile has it, or another profile's.

import { execFileSync } from "node:child_process";

export const jpeg = new Uint8Array(execFileSync("convert", ["-size", "64x48", "plasma:", "jpeg:-"]));
export const utf16 = (text: string) => Array.from(text).flatMap((c) => [0, c.charCodeAt(0)]);

export function profileSegment(description: number[]): number[] {
  const body = [...Array.from("ICC_PROFILE\0", (c) => c.charCodeAt(0)), 1, 1, ...new Array(128).fill(7), ...Array.from("mluc", (c) => c.charCodeAt(0)), ...description];
  return [0xff, 0xe2, (body.length + 2) >> 8, (body.length + 2) & 0xff, ...body];
}

/** The JPEG with the segment put right after its start-of-image marker. */
export const tagged = (segment: number[]) => Uint8Array.from([...jpeg.subarray(0, 2), ...segment, ...jpeg.subarray(2)]);
export const url = (bytes: Uint8Array) => `data:image/jpeg;base64,${Buffer.from(bytes).toString("base64")}`;
