import { describe, expect, it, vi } from "vitest";
import { pictureByteLimit, pictureDataUrl, type PictureDecoder } from "./picture-intake";

const decodesAll: PictureDecoder = { decodes: () => Promise.resolve() };
const decodesNone: PictureDecoder = { decodes: () => Promise.reject(new Error("cannot decode")) };

/** A blob that claims `size` bytes without holding them: only its size is looked at first. */
function sized(size: number, type = "image/png"): Blob {
  const blob = new Blob([], { type });
  Object.defineProperty(blob, "size", { value: size });
  return blob;
}

describe("pictureDataUrl", () => {
  it("reads a picture that decodes", async () => {
    const blob = new Blob([new Uint8Array([1, 2, 3])], { type: "image/png" });
    expect(await pictureDataUrl(blob, decodesAll)).toBe("data:image/png;base64,AQID");
  });

  it("refuses, without reading, what does not decode, what is no image and what is over the limit", async () => {
    const read = vi.fn(async () => "data:read");
    const decode = vi.fn(() => Promise.resolve());
    const cases: [string, Blob, PictureDecoder][] = [
      ["does not decode", new Blob(["not a picture"], { type: "image/png" }), decodesNone],
      ["over the limit", sized(pictureByteLimit + 1), { decodes: decode }],
      ["no image type", new Blob(["text"], { type: "text/plain" }), { decodes: decode }],
      ["empty", new Blob([], { type: "image/png" }), { decodes: decode }],
    ];
    for (const [name, blob, decoder] of cases) {
      expect(await pictureDataUrl(blob, decoder, read), name).toBe("");
    }
    expect(read).not.toHaveBeenCalled();
    expect(decode).not.toHaveBeenCalled();
    expect(await pictureDataUrl(sized(pictureByteLimit), decodesAll, read)).toBe("data:read");
  });
});
