import { describe, expect, it } from "vitest";
import { placeOnPage, sniffImageFormat } from "./pdf-layout";

const W = 210.0015555555555;
const H = 297.0000833333333;

describe("placeOnPage", () => {
  it.each([
    ["small picture keeps its size, centred", 100, 50, { width: 100, height: 50, x: (W - 100) / 2, y: (H - 50) / 2 }],
    ["wide picture fills the width, centred vertically", 1920, 1080, { width: W, height: 1080 * (W / 1920), x: 0, y: (H - 1080 * (W / 1920)) / 2 }],
    ["tall picture fills the height, centred horizontally", 1000, 3000, { width: 1000 * (H / 3000), height: H, x: (W - 1000 * (H / 3000)) / 2, y: 0 }],
    ["picture of the page's size is not scaled", W, H, { width: W, height: H, x: 0, y: 0 }],
  ])("%s", (_name, w, h, expected) => {
    const placed = placeOnPage(W, H, w, h);
    for (const key of ["x", "y", "width", "height"] as const) expect(placed[key]).toBeCloseTo(expected[key], 6);
  });
});

describe("sniffImageFormat", () => {
  const b64 = (bytes: number[]) => btoa(String.fromCharCode(...bytes));
  it.each([
    ["JPEG bytes under a PNG label", `data:image/png;base64,${b64([0xff, 0xd8, 0xff, 0xe0, 0, 0x10, 0x4a, 0x46, 0x49, 0x46, 0, 1])}`, "JPEG"],
    ["PNG bytes", `data:image/png;base64,${b64([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 13])}`, "PNG"],
    ["PNG bytes under a JPEG label", `data:image/jpeg;base64,${b64([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 13])}`, "PNG"],
    ["WebP bytes", `data:image/webp;base64,${b64([...Array.from("RIFF", (c) => c.charCodeAt(0)), 1, 2, 3, 4, ...Array.from("WEBP", (c) => c.charCodeAt(0))])}`, "WEBP"],
    ["text", `data:text/plain;base64,${b64(Array.from("hello world!", (c) => c.charCodeAt(0)))}`, null],
    ["not a data URL", "https://example.com/a.png", null],
    ["broken base64", "data:image/png;base64,!!!!", null],
  ])("%s", (_name, url, format) => {
    expect(sniffImageFormat(url)).toBe(format);
  });
});
