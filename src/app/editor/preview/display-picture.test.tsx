import { act, cleanup, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { afterPictureShown, makeDisplayCopy, type MadeCopy } from "../../lib/display";
import { DisplayPicture, type DisplaySurface } from "./display-picture";

vi.mock("../../lib/display", async (importOriginal) => {
  const real = await importOriginal<typeof import("../../lib/display")>();
  return { ...real, displayCopiesWork: () => true, makeDisplayCopy: vi.fn() };
});

interface Asked {
  image: string;
  limit: number;
  resolve: (made: MadeCopy | null) => void;
}
let asked: Asked[];
const transfers: (ImageBitmap | null)[] = [];

function bitmap(width: number, height: number): ImageBitmap & { closed: boolean } {
  const b = { width, height, closed: false, close: () => (b.closed = true) };
  return b as unknown as ImageBitmap & { closed: boolean };
}

const originalGetContext = HTMLCanvasElement.prototype.getContext;
beforeEach(() => {
  asked = [];
  transfers.length = 0;
  vi.mocked(makeDisplayCopy).mockImplementation(
    (image, limit) => new Promise((resolve) => asked.push({ image, limit, resolve })),
  );
  const ctx = { transferFromImageBitmap: (b: ImageBitmap | null) => transfers.push(b) };
  HTMLCanvasElement.prototype.getContext = function (this: HTMLCanvasElement, kind: string) {
    return kind === "bitmaprenderer" ? ctx : null;
  } as typeof HTMLCanvasElement.prototype.getContext;
});
afterEach(() => {
  cleanup();
  HTMLCanvasElement.prototype.getContext = originalGetContext;
});

const first = "data:image/png;base64,first";
const second = "data:image/png;base64,second";

function mount(image: string, limit: number, onShown = vi.fn()) {
  const view = render(<DisplayPicture image={image} limit={limit} label="capture" style={{ display: "block" }} onShown={onShown} />);
  return {
    onShown,
    update: (next: string, nextLimit = limit) =>
      view.rerender(<DisplayPicture image={next} limit={nextLimit} label="capture" style={{ display: "block" }} onShown={onShown} />),
    unmount: view.unmount,
  };
}

const surface = () => screen.getByRole("img", { name: "capture" }) as DisplaySurface;

async function answer(n: number, made: MadeCopy | null) {
  await act(async () => asked[n]!.resolve(made));
}

describe("DisplayPicture", () => {
  it("shows a copy made for its limit on one canvas, laid out in the picture's own shape", async () => {
    const { onShown, update } = mount(first, 2000);
    expect(asked.map((a) => [a.image, a.limit])).toEqual([[first, 2000]]);
    const copy = bitmap(2000, 1125);
    await answer(0, { bitmap: copy, width: 3840, height: 2161 });
    const canvas = surface();
    expect(transfers).toEqual([copy]);
    expect([canvas.width, canvas.height]).toEqual([2000, 1125]);
    expect(canvas.style.aspectRatio).toBe("3840 / 2161");
    expect(canvas.picture).toBe(first);
    expect(onShown).toHaveBeenCalledExactlyOnceWith(canvas, 3840, 2161);

    update(second);
    const next = bitmap(1000, 1000);
    await answer(1, { bitmap: next, width: 1000, height: 1000 });
    expect(surface()).toBe(canvas);
    expect(transfers).toEqual([copy, next]);
    expect(canvas.picture).toBe(second);
    expect(onShown).toHaveBeenLastCalledWith(canvas, 1000, 1000);
  });

  it("makes no copy before its size is known", async () => {
    const { update } = mount(first, 0);
    expect(asked).toHaveLength(0);
    update(first, 2000);
    expect(asked.map((a) => a.limit)).toEqual([2000]);
  });

  it("drops the copy of a picture replaced before its copy came, and shows only the newer", async () => {
    const { onShown, update } = mount(first, 2000);
    update(second);
    const late = bitmap(2000, 1125);
    const wanted = bitmap(1500, 900);
    await answer(1, { bitmap: wanted, width: 1500, height: 900 });
    await answer(0, { bitmap: late, width: 3840, height: 2160 });
    expect(transfers).toEqual([wanted]);
    expect(late.closed).toBe(true);
    expect(surface().picture).toBe(second);
    expect(onShown).toHaveBeenCalledTimes(1);
  });

  it("makes a sharper copy of the same picture for a larger limit without fitting again, never past the picture", async () => {
    const { onShown, update } = mount(first, 2000);
    await answer(0, { bitmap: bitmap(2000, 1125), width: 3840, height: 2160 });
    update(first, 4000);
    expect(asked.map((a) => a.limit)).toEqual([2000, 4000]);
    await answer(1, { bitmap: bitmap(3840, 2160), width: 3840, height: 2160 });
    expect(surface().width).toBe(3840);
    update(first, 8000);
    expect(asked).toHaveLength(2);
    expect(onShown).toHaveBeenCalledTimes(1);
  });

  it("keeps a copy that stands in for a larger limit until a zoom asks past it", async () => {
    // The host's copy of a capture: 1350 px for the window, standing in for a limit of 2700.
    const { update } = mount(first, 2000);
    await answer(0, { bitmap: bitmap(1350, 759), width: 3840, height: 2160, servesLimit: 2700 });
    update(first, 2700);
    expect(asked).toHaveLength(1);
    update(first, 2701);
    expect(asked.map((a) => a.limit)).toEqual([2000, 2701]);
  });

  it("shows nothing for a picture that cannot be decoded, and lets the last copy go", async () => {
    const { onShown, update } = mount(first, 2000);
    await answer(0, { bitmap: bitmap(20, 10), width: 20, height: 10 });
    update(second);
    await answer(1, null);
    expect(transfers.at(-1)).toBeNull();
    expect(surface().dataset.naturalWidth).toBeUndefined();
    expect(onShown).toHaveBeenCalledTimes(1);
  });

  it("releases its bitmap when it goes, and closes a copy that comes after", async () => {
    const { unmount } = mount(first, 2000);
    await answer(0, { bitmap: bitmap(20, 10), width: 20, height: 10 });
    unmount();
    expect(transfers.at(-1)).toBeNull();
    const again = mount(second, 2000);
    again.unmount();
    const late = bitmap(5, 5);
    await answer(1, { bitmap: late, width: 5, height: 5 });
    expect(late.closed).toBe(true);
  });

  it("tells what waits for the picture once a new picture's copy is shown, or cannot be made", async () => {
    const waited = vi.fn();
    afterPictureShown(waited);
    const { update } = mount(first, 2000);
    expect(waited).not.toHaveBeenCalled(); // the copy is still being made
    await answer(0, { bitmap: bitmap(2000, 1125), width: 3840, height: 2160 });
    expect(waited).toHaveBeenCalledTimes(1);

    const sharper = vi.fn();
    afterPictureShown(sharper);
    update(first, 4000); // zoomed: a sharper copy of the same picture
    await answer(1, { bitmap: bitmap(3840, 2160), width: 3840, height: 2160 });
    expect(sharper).not.toHaveBeenCalled();

    update(second);
    await answer(2, null);
    expect(sharper).toHaveBeenCalledTimes(1);
  });
});
