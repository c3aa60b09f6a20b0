// Stand-ins for the pieces of the browser that jsdom leaves out: 2D canvas contexts that record
// what is drawn, and images that "decode" data URLs of the form data:TYPE;fake;w=W;h=H[;delay=ms]
// (with ";bad" they fail to decode).

import { vi } from "vitest";

export interface Call {
  name: string;
  args: unknown[];
  /** The context's transform scale and filter when the call was made. */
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
  private currentScale = 1;
  private stack: number[] = [];

  /** The canvas's size when its context was taken (renderers free canvases after use). */
  readonly size: [number, number];

  constructor(readonly canvas: HTMLCanvasElement) {
    this.size = [canvas.width, canvas.height];
  }

  private record(name: string, args: unknown[]): void {
    this.calls.push({ name, args, scale: this.currentScale, filter: this.filter });
  }

  save(): void {
    this.stack.push(this.currentScale);
    this.record("save", []);
  }
  restore(): void {
    this.currentScale = this.stack.pop() ?? 1;
    this.filter = "none";
    this.record("restore", []);
  }
  scale(x: number, y: number): void {
    this.currentScale *= x;
    this.record("scale", [x, y]);
  }
  setTransform(...args: number[]): void {
    this.currentScale = args[0] ?? 1;
    this.record("setTransform", args);
  }
  translate(...args: number[]): void {
    this.record("translate", args);
  }
  rotate(...args: number[]): void {
    this.record("rotate", args);
  }
  drawImage(...args: unknown[]): void {
    this.record("drawImage", args);
  }
  fillRect(...args: unknown[]): void {
    this.record("fillRect", [...args, this.fillStyle]);
  }
  fill(): void {
    this.record("fill", [this.fillStyle, this.globalCompositeOperation, this.shadowBlur, this.shadowOffsetY]);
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
