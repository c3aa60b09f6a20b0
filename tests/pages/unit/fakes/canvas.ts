// Stand-ins for the pieces of the browser that jsdom leaves out: 2D canvas contexts that record
// what is drawn, and images that "decode" data URLs of the form data:TYPE;fake;w=W;h=H[;delay=ms]
// (with ";bad" they fail to decode).

import { vi } from "vitest";

export interface Call {
  name: string;
  args: unknown[];
  /** The context's transform [a, b, c, d, e, f] when the call was made. */
  matrix: number[];
  /** Output pixels per user unit of that transform. */
  scale: number;
  filter: string;
}

export class RecordingContext {
  readonly calls: Call[] = [];
  fillStyle: unknown = "#000000";
  strokeStyle: unknown = "#000000";
  lineWidth = 1;
  filter = "none";
  shadowOffsetX = 0;
  shadowOffsetY = 0;
  shadowBlur = 0;
  shadowColor = "rgba(0, 0, 0, 0)";
  globalCompositeOperation = "source-over";
  private m = [1, 0, 0, 1, 0, 0];
  private stack: number[][] = [];

  /** The canvas's size when its context was taken (renderers free canvases after use). */
  readonly size: [number, number];

  constructor(readonly canvas: HTMLCanvasElement) {
    this.size = [canvas.width, canvas.height];
  }

  private record(name: string, args: unknown[]): void {
    this.calls.push({ name, args, matrix: [...this.m], scale: Math.hypot(this.m[0]!, this.m[1]!), filter: this.filter });
  }

  /** this.m := this.m · [a b c d e f] */
  private multiply(a: number, b: number, c: number, d: number, e: number, f: number): void {
    const [A, B, C, D, E, F] = this.m as [number, number, number, number, number, number];
    this.m = [A * a + C * b, B * a + D * b, A * c + C * d, B * c + D * d, A * e + C * f + E, B * e + D * f + F];
  }

  save(): void {
    this.stack.push([...this.m, this.shadowBlur, this.shadowOffsetX, this.shadowOffsetY]);
    this.record("save", []);
  }
  restore(): void {
    const saved = this.stack.pop() ?? [1, 0, 0, 1, 0, 0, 0, 0, 0];
    this.m = saved.slice(0, 6);
    [this.shadowBlur, this.shadowOffsetX, this.shadowOffsetY] = saved.slice(6) as [number, number, number];
    this.filter = "none";
    this.globalCompositeOperation = "source-over";
    this.record("restore", []);
  }
  scale(x: number, y: number): void {
    this.multiply(x, 0, 0, y, 0, 0);
    this.record("scale", [x, y]);
  }
  setTransform(...args: number[]): void {
    this.m = args.slice(0, 6);
    this.record("setTransform", args);
  }
  translate(x: number, y: number): void {
    this.multiply(1, 0, 0, 1, x, y);
    this.record("translate", [x, y]);
  }
  rotate(angle: number): void {
    const c = Math.cos(angle);
    const s = Math.sin(angle);
    this.multiply(c, s, -s, c, 0, 0);
    this.record("rotate", [angle]);
  }
  drawImage(...args: unknown[]): void {
    this.record("drawImage", args);
  }
  fillRect(...args: unknown[]): void {
    this.record("fillRect", [...args, this.fillStyle]);
  }
  fill(): void {
    this.record("fill", [this.fillStyle, this.globalCompositeOperation, this.shadowBlur, this.shadowOffsetX, this.shadowOffsetY]);
  }
  stroke(): void {
    this.record("stroke", [this.strokeStyle, this.lineWidth]);
  }
  clip(): void {
    this.record("clip", []);
  }
  beginPath(): void {
    this.record("beginPath", []);
  }
  closePath(): void {
    this.record("closePath", []);
  }
  moveTo(...args: number[]): void {
    this.record("moveTo", args);
  }
  lineTo(...args: number[]): void {
    this.record("lineTo", args);
  }
  arcTo(...args: number[]): void {
    this.record("arcTo", args);
  }
  rect(...args: number[]): void {
    this.record("rect", args);
  }
  createLinearGradient(...args: number[]): { stops: [number, string][]; args: number[]; addColorStop(o: number, c: string): void } {
    const gradient = {
      args,
      stops: [] as [number, string][],
      addColorStop(offset: number, color: string) {
        gradient.stops.push([offset, color]);
      },
    };
    return gradient;
  }
  getImageData(_x: number, _y: number, w: number, h: number): { data: Uint8ClampedArray; width: number; height: number } {
    return { data: new Uint8ClampedArray(w * h * 4), width: w, height: h };
  }
  putImageData(...args: unknown[]): void {
    this.record("putImageData", args);
  }
}

export interface FakeCanvasWorld {
  contexts: RecordingContext[];
  /** Every canvas created, in order. */
  canvases: HTMLCanvasElement[];
  restore(): void;
}

/** Gives every canvas a recording 2D context (or none) and a toDataURL that names its type and size. */
export function installFakeCanvas(
  options: { noContext?: boolean; unsupportedTypes?: string[] } = {},
): FakeCanvasWorld {
  const world: FakeCanvasWorld = { contexts: [], canvases: [], restore: () => {} };
  const getContext = vi
    .spyOn(HTMLCanvasElement.prototype, "getContext")
    .mockImplementation(function (this: HTMLCanvasElement) {
      if (options.noContext) return null;
      const existing = world.contexts.find((c) => c.canvas === this);
      if (existing) return existing as unknown as CanvasRenderingContext2D;
      const ctx = new RecordingContext(this);
      world.contexts.push(ctx);
      world.canvases.push(this);
      return ctx as unknown as CanvasRenderingContext2D;
    } as unknown as typeof HTMLCanvasElement.prototype.getContext);
  const toDataURL = vi
    .spyOn(HTMLCanvasElement.prototype, "toDataURL")
    .mockImplementation(function (this: HTMLCanvasElement, type?: string, quality?: unknown) {
      // decodable again by the fake images; a type the canvas cannot encode falls back to PNG
      let given = type ?? "image/png";
      if (options.unsupportedTypes?.includes(given)) given = "image/png";
      return `data:${given};fake;w=${this.width};h=${this.height};q=${String(quality)}`;
    });
  world.restore = () => {
    getContext.mockRestore();
    toDataURL.mockRestore();
  };
  return world;
}

export interface FakeImages {
  /** How many images were given a source. */
  readonly decodes: number;
  restore(): void;
}

/** Replaces Image with one that reads its size from a fake data URL. */
export function installFakeImages(): FakeImages {
  const original = globalThis.Image;
  let decodes = 0;
  class FakeImage {
    onload: ((e: Event) => void) | null = null;
    onerror: ((e: unknown) => void) | null = null;
    naturalWidth = 0;
    naturalHeight = 0;
    width = 0;
    height = 0;
    set src(url: string) {
      decodes++;
      const fields = Object.fromEntries(
        url
          .split(";")
          .slice(2)
          .map((part) => part.split("=") as [string, string]),
      );
      const delay = Number(fields.delay ?? 0);
      setTimeout(() => {
        if (url.split(";")[1] !== "fake" || "bad" in fields) {
          this.onerror?.(new Event("error"));
          return;
        }
        this.naturalWidth = this.width = Number(fields.w);
        this.naturalHeight = this.height = Number(fields.h);
        this.onload?.(new Event("load"));
      }, delay);
    }
  }
  globalThis.Image = FakeImage as unknown as typeof Image;
  return {
    get decodes() {
      return decodes;
    },
    restore() {
      globalThis.Image = original;
    },
  };
}

export function fakePicture(w: number, h: number, extra = ""): string {
  return `data:image/png;fake;w=${w};h=${h}${extra}`;
}
