// Builds real PDFs with the PDF writer and reads them back with poppler's tools: page count and
// size, each picture's embedded encoding and bytes, and where it lands on the page.

import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { jsPDF } from "jspdf";
import { afterAll, beforeEach, describe, expect, it, vi } from "vitest";
import { buildPdf, exportItemsToPdf, readPicture, type PdfPicture } from "./pdf-export";
import { downloadUrl } from "./save-all";

vi.mock("./save-all", () => ({ downloadUrl: vi.fn() }));

const dir = mkdtempSync(join(tmpdir(), "lumacrest-pdf-"));
afterAll(() => rmSync(dir, { recursive: true, force: true }));

function picture(width: number, height: number, type: "jpeg" | "png"): PdfPicture & { file: Buffer } {
  const file = execFileSync("convert", ["-size", `${width}x${height}`, "xc:#ff0000", `${type}:-`]);
  // Stored thumbnails are JPEG data; the label does not decide how they are placed.
  const read = readPicture(`data:image/png;base64,${file.toString("base64")}`);
  if (!read) throw new Error(`the ${type} fixture does not read`);
  return { ...read, file };
}

function writePdf(name: string, pictures: PdfPicture[]): string {
  const path = join(dir, name);
  writeFileSync(path, Buffer.from(buildPdf(jsPDF, pictures).output("arraybuffer")));
  return path;
}

function pdfInfo(path: string): Record<string, string> {
  const text = execFileSync("pdfinfo", ["-f", "1", "-l", "99", path], { encoding: "utf8" });
  return Object.fromEntries(text.split("\n").filter((l) => l.includes(":")).map((l) => [l.slice(0, l.indexOf(":")), l.slice(l.indexOf(":") + 1).trim()]));
}

/** The red area of a page in millimetres (rendered at five pixels per millimetre): left, top, width, height. */
function redBox(path: string, page: number): [number, number, number, number] {
  const ppm = execFileSync("pdftoppm", ["-r", "127", "-f", String(page), "-l", String(page), path], { maxBuffer: 64 << 20 });
  const header = ppm.subarray(0, 20).toString("latin1").split(/\s+/);
  const [width, height] = [Number(header[1]), Number(header[2])];
  const start = ppm.length - width * height * 3;
  let [minX, minY, maxX, maxY] = [width, height, -1, -1];
  for (let y = 0; y < height; y++)
    for (let x = 0; x < width; x++) {
      const i = start + (y * width + x) * 3;
      if (ppm[i] > 200 && ppm[i + 1] < 80 && ppm[i + 2] < 80) {
        minX = Math.min(minX, x);
        minY = Math.min(minY, y);
        maxX = Math.max(maxX, x);
        maxY = Math.max(maxY, y);
      }
    }
  return [minX / 5, minY / 5, (maxX - minX + 1) / 5, (maxY - minY + 1) / 5];
}

describe("gallery PDF read by a real PDF reader", () => {
  it("has one A4 page per picture with each picture placed and encoded as computed", { timeout: 60_000 }, () => {
    const small = picture(100, 50, "jpeg");
    const wide = picture(1920, 1080, "jpeg");
    const png = picture(300, 600, "png");
    const path = writePdf("three.pdf", [small, wide, png]);

    const info = pdfInfo(path);
    expect(info.Pages).toBe("3");
    for (const page of [1, 2, 3]) expect(info[`Page    ${page} size`]).toBe("595.28 x 841.89 pts (A4)");

    const list = execFileSync("pdfimages", ["-list", path], { encoding: "utf8" }).trim().split("\n").slice(2);
    const rows = list.map((line) => line.trim().split(/\s+/));
    expect(rows.map((r) => [r[0], r[3], r[4], r[8]])).toEqual([
      ["1", "100", "50", "jpeg"],
      ["2", "1920", "1080", "jpeg"],
      ["3", "300", "600", "image"],
    ]);

    // JPEG data goes in as it is: the extracted files are the very bytes that were given.
    execFileSync("pdfimages", ["-j", path, join(dir, "img")]);
    const extracted = readdirSync(dir).filter((f) => f.startsWith("img-") && f.endsWith(".jpg")).sort();
    expect(extracted.map((f) => readFileSync(join(dir, f)).equals([small, wide][extracted.indexOf(f)].file))).toEqual([true, true]);

    // 100 x 50 px is 100 x 50 mm, centred; 1920 x 1080 fills the 210 mm width, centred vertically;
    // 300 x 600 fills the 297 mm height, centred horizontally.
    const expected = [
      [55, 123.5, 100, 50],
      [0, (297 - 118.125) / 2, 210, 118.125],
      [(210 - 148.5) / 2, 0, 148.5, 297],
    ];
    expected.forEach((box, index) => {
      const found = redBox(path, index + 1);
      box.forEach((mm, i) => expect(Math.abs(found[i] - mm), `page ${index + 1}: ${found} vs ${box}`).toBeLessThanOrEqual(0.4));
    });
  });

  it("makes a document with one empty page when no picture is given", () => {
    const path = writePdf("empty.pdf", []);
    expect(pdfInfo(path).Pages).toBe("1");
    expect(execFileSync("pdfimages", ["-list", path], { encoding: "utf8" }).trim().split("\n")).toHaveLength(2);
  });
});

describe("exportItemsToPdf", () => {
  const jpeg = execFileSync("convert", ["-size", "200x100", "plasma:", "jpeg:-"]);
  const url = (bytes: Uint8Array) => `data:image/jpeg;base64,${Buffer.from(bytes).toString("base64")}`;
  const whole = url(jpeg);
  let made: Blob[];
  beforeEach(() => {
    made = [];
    vi.mocked(downloadUrl).mockClear();
    URL.createObjectURL = vi.fn((blob: Blob) => (made.push(blob), `blob:${made.length}`));
    URL.revokeObjectURL = vi.fn();
  });

  it("downloads the document under the title when every picture is whole", async () => {
    await expect(exportItemsToPdf([{ dataUrl: whole }, { dataUrl: whole }], "Captures")).resolves.toBe(true);
    expect(downloadUrl).toHaveBeenCalledWith("blob:1", "Captures.pdf");
    const path = join(dir, "downloaded.pdf");
    writeFileSync(path, Buffer.from(await made[0].arrayBuffer()));
    expect(pdfInfo(path).Pages).toBe("2");
  });

  // Each header reads well (the web view would "decode" every one of them and paint it grey).
  it.each([
    ["cut in the middle", url(jpeg.subarray(0, jpeg.length >> 1))],
    ["without its last bytes", url(jpeg.subarray(0, jpeg.length - 2))],
    ["its header alone", url(jpeg.subarray(0, jpeg.indexOf(Buffer.from([0xff, 0xda]))))],
    ["a PNG whose pixel data is garbage", url(Buffer.concat([execFileSync("convert", ["-size", "64x64", "plasma:", "png:-"]).subarray(0, 60), Buffer.alloc(4000, 0x55)]))],
  ])("makes no document when one picture is %s", async (_name, broken) => {
    const result = await exportItemsToPdf([{ dataUrl: whole }, { dataUrl: broken }], "Captures").catch(() => "failed");
    expect([false, "failed"]).toContain(result);
    expect(downloadUrl).not.toHaveBeenCalled();
    expect(made).toEqual([]);
  });
});
