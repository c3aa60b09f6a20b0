import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeCanvas, type FakeCanvasWorld } from "../../../../tests/pages/unit/fakes/canvas";
import { resetCapabilities } from "./capabilities";
import { bytesToBase64, encodeCanvas } from "./encode";
import { encodeWebp } from "./webp";

vi.mock("./webp", () => ({ encodeWebp: vi.fn() }));
const wasm = vi.mocked(encodeWebp);

let world: FakeCanvasWorld;

beforeEach(() => {
  resetCapabilities();
  wasm.mockReset();
  wasm.mockResolvedValue(new Uint8Array([0x52, 0x49, 0x46, 0x46]).buffer);
});

afterEach(() => world.restore());

function canvasOf(width: number, height: number): HTMLCanvasElement {
  const c = document.createElement("canvas");
  c.width = width;
  c.height = height;
  return c;
}

describe("encodeCanvas", () => {
  it("lets a canvas that encodes WebP do it", async () => {
    world = installFakeCanvas();
    expect(await encodeCanvas(canvasOf(3, 2), "image/webp", 0.8)).toBe("data:image/webp;fake;w=3;h=2;q=0.8");
    expect(wasm).not.toHaveBeenCalled();
  });

  it("encodes WebP from the pixels with the wasm encoder where the canvas gives PNG instead", async () => {
    world = installFakeCanvas({ unsupportedTypes: ["image/webp"] });
    const url = await encodeCanvas(canvasOf(3, 2), "image/webp", 0.9);
    expect(url).toBe("data:image/webp;base64,UklGRg==");
    expect(wasm).toHaveBeenCalledTimes(1);
    const [pixels, quality] = wasm.mock.calls[0]!;
    expect([pixels.width, pixels.height, quality]).toEqual([3, 2, 90]);
  });

  it("leaves JPEG and PNG to the canvas", async () => {
    world = installFakeCanvas({ unsupportedTypes: ["image/webp"] });
    expect(await encodeCanvas(canvasOf(1, 1), "image/jpeg", 0.1)).toBe("data:image/jpeg;fake;w=1;h=1;q=0.1");
    expect(wasm).not.toHaveBeenCalled();
  });
});

describe("bytesToBase64", () => {
  it("encodes more bytes than one chunk", () => {
    const bytes = new Uint8Array(0x8000 * 2 + 5).map((_, i) => i & 0xff);
    expect(bytesToBase64(bytes)).toBe(Buffer.from(bytes).toString("base64"));
  });
});
