import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { Profiler, createRef } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { defaultEditParams, type EditParams } from "../../lib/edit/params";
import { I18nProvider, useI18n } from "../../lib/i18n";
import * as css from "../../lib/render/preview-css";
import { CanvasPreview, type CanvasPreviewProps } from "./canvas-preview";

// Spy on the derived CSS while keeping what it computes.
vi.mock("../../lib/render/preview-css", async (importOriginal) => {
  const real = await importOriginal<typeof import("../../lib/render/preview-css")>();
  const names = ["backdropStyle", "contentStyle", "groupStyle", "boxStyle", "pictureStyle"] as const;
  const spied = Object.fromEntries(names.map((n) => [n, vi.fn(real[n])]));
  return { ...real, ...spied };
});

// Every render of the preview asks for its texts once: a counter of its renders.
vi.mock("../../lib/i18n", async (importOriginal) => {
  const real = await importOriginal<typeof import("../../lib/i18n")>();
  return { ...real, useI18n: vi.fn(real.useI18n) };
});

const picture = "data:image/png;base64,iVBORw0KGgo=";

// The Editor hands the same callbacks and colour list on every render.
const callbacks = { onCanvasBgChange: vi.fn(), onClose: vi.fn() };
const customColors = defaultEditParams().customColors;

function props(change: Partial<CanvasPreviewProps> = {}): CanvasPreviewProps {
  return { ...defaultEditParams(), customColors, image: picture, ...callbacks, dark: false, ...change };
}

let commits = 0;
function ui(p: CanvasPreviewProps) {
  return (
    <I18nProvider>
      <Profiler id="preview" onRender={() => commits++}>
        <CanvasPreview {...p} />
      </Profiler>
    </I18nProvider>
  );
}

function mount(p: CanvasPreviewProps) {
  const view = render(ui(p));
  return { ...view, update: (next: CanvasPreviewProps) => view.rerender(ui(next)) };
}

const area = () => screen.getByTestId("preview-area");
const layer = () => screen.getByTestId("preview-layer");
const backdrop = () => screen.getByTestId("preview-backdrop");
const boxPicture = () => screen.getByAltText("capture") as HTMLImageElement;

function sized(el: HTMLElement, props: Record<string, number>) {
  for (const [name, value] of Object.entries(props)) Object.defineProperty(el, name, { configurable: true, value });
}

/** The area measures 1000 × 800; the picture loads with the given natural size. */
function load(width: number, height: number) {
  sized(area(), { clientWidth: 1000, clientHeight: 800 });
  const img = boxPicture();
  sized(img, { naturalWidth: width, naturalHeight: height });
  fireEvent.load(img);
}

beforeEach(() => {
  localStorage.clear();
  commits = 0;
});
afterEach(() => {
  cleanup();
  vi.clearAllMocks();
});

describe("CanvasPreview view", () => {
  it("starts untransformed and invisible, then fits the picture on load", () => {
    mount(props());
    expect(layer().style.transform).toBe("translate(0px, 0px) scale(1)");
    expect(boxPicture().style.opacity).toBe("0");
    load(2000, 1000);
    expect(layer().style.transform).toBe("translate(0px, 150px) scale(0.5)");
    expect(boxPicture().style.opacity).toBe("1");
  });

  it("fits the picture as laid out, so that a wide capture is not shrunk twice and sits centred", () => {
    mount(props());
    // a 4K capture laid out 800 × 450 by the page, 24 px into its box, the box 13 px into the layer
    const img = boxPicture();
    const group = screen.getByTestId("preview-group");
    sized(img, { offsetWidth: 800, offsetHeight: 450, offsetLeft: 24, offsetTop: 24 });
    Object.defineProperty(img, "offsetParent", { configurable: true, value: group });
    sized(group, { offsetLeft: 13, offsetTop: 0 });
    Object.defineProperty(group, "offsetParent", { configurable: true, value: area() });
    Object.defineProperty(layer(), "offsetParent", { configurable: true, value: area() });
    load(3840, 2160);
    // (1000 − 800) / 2 − 37, (800 − 450) / 2 − 24, never a second scale-down
    expect(layer().style.transform).toBe("translate(63px, 151px) scale(1)");
  });

  it("a picture without a size is never fitted and stays invisible", () => {
    mount(props());
    load(0, 600);
    expect(layer().style.transform).toBe("translate(0px, 0px) scale(1)");
    expect(boxPicture().style.opacity).toBe("0");
  });

  it("zooms about the pointer and pans with the primary button, without rendering again", () => {
    const { update } = mount(props());
    load(2000, 1000);
    const before = commits;
    fireEvent.wheel(area(), { deltaY: -100, clientX: 500, clientY: 400 });
    // S 0.5 → 0.55 about (500, 400): X = 500 − 1.1·500, Y = 400 − 1.1·250
    expect(layer().style.transform).toBe(`translate(${500 - 1.1 * 500}px, ${400 - 1.1 * 250}px) scale(${0.5 * 1.1})`);
    fireEvent.wheel(area(), { deltaX: 50, deltaY: 0, clientX: 0, clientY: 0 });
    expect(layer().style.transform).toMatch(/scale\(0\.605/);

    fireEvent.mouseDown(area(), { button: 0, clientX: 100, clientY: 100 });
    expect(area().style.cursor).toBe("grabbing");
    const [x, y] = /translate\((.*)px, (.*)px\)/.exec(layer().style.transform)!.slice(1).map(Number);
    fireEvent.mouseMove(area(), { clientX: 100 - x! - 30, clientY: 100 - y! + 10 });
    expect(layer().style.transform).toMatch(/^translate\(-30px, 10px\)/);
    expect(backdrop().style.backgroundPosition).toBe("-6px 10px");
    fireEvent.mouseUp(area());
    expect(area().style.cursor).toBe("grab");
    fireEvent.mouseMove(area(), { clientX: 0, clientY: 0 });
    expect(layer().style.transform).toMatch(/^translate\(-30px, 10px\)/);
    expect(commits).toBe(before);

    // a change of the settings renders, and keeps the view
    update(props({ brightness: 120 }));
    expect(commits).toBe(before + 1);
    expect(layer().style.transform).toMatch(/^translate\(-30px, 10px\)/);
    expect(backdrop().style.backgroundPosition).toBe("-6px 10px");
  });

  it("other buttons do not pan, and leaving the area ends a pan", () => {
    mount(props());
    fireEvent.mouseDown(area(), { button: 2, clientX: 10, clientY: 10 });
    fireEvent.mouseMove(area(), { clientX: 60, clientY: 60 });
    expect(layer().style.transform).toBe("translate(0px, 0px) scale(1)");
    fireEvent.mouseDown(area(), { button: 0, clientX: 10, clientY: 10 });
    fireEvent.mouseLeave(area());
    fireEvent.mouseMove(area(), { clientX: 60, clientY: 60 });
    expect(layer().style.transform).toBe("translate(0px, 0px) scale(1)");
  });

  it("fits again when the box comes back after a device is removed", () => {
    const { update } = mount(props());
    load(2000, 1000);
    fireEvent.wheel(area(), { deltaY: 1, clientX: 0, clientY: 0 });
    update(props({ mockupDevice: "ipad-pro" }));
    expect(screen.queryByAltText("capture")).toBeNull();
    update(props());
    load(400, 200);
    expect(layer().style.transform).toBe("translate(300px, 300px) scale(1)");
  });
});

describe("CanvasPreview content", () => {
  it("hands out the content node, untransformed without a rotation", () => {
    const ref = createRef<HTMLElement>();
    const { update } = mount(props({ contentRef: ref }));
    expect(ref.current).toBe(screen.getByTestId("preview-content"));
    expect(ref.current!.style.transform).toBe("");
    update(props({ contentRef: ref, rotateZ: 5 }));
    expect(ref.current!.style.transform).toBe("perspective(900px) rotateX(0deg) rotateY(0deg) rotateZ(5deg)");
  });

  it("styles the box and the picture from the settings", () => {
    mount(props({ bgType: "g2", padding: 24, borderWidth: 3, borderColor: "#00ff00", aspectRatio: "9:16", contrast: 80 }));
    const box = screen.getByTestId("preview-box");
    expect(box.style.padding).toBe("24px");
    expect(box.style.border).toBe("3px solid rgb(0, 255, 0)");
    expect(box.style.background).toContain("linear-gradient");
    expect(screen.getByTestId("preview-group").style.width).toBe("500px");
    expect(boxPicture().style.filter).toBe("brightness(100%) contrast(80%) saturate(100%)");
    expect(Number.parseFloat(boxPicture().style.maxHeight)).toBeCloseTo(888.89, 1);
  });

  it("with a device, the box settings change nothing and there is no clear button", () => {
    const device: Partial<EditParams> = { mockupDevice: "iphone-15", mockupColor: "gold" };
    const { update } = mount(props(device));
    const content = screen.getByTestId("preview-content");
    const html = content.innerHTML;
    expect(screen.queryByRole("button", { name: "Delete capture" })).toBeNull();
    expect(content.querySelector('[data-device="iphone-15"]')).not.toBeNull();
    update(props({ ...device, bgType: "g3", borderWidth: 9, roundedCorner: 40, brightness: 150, aspectRatio: "1:1", padding: 60 }));
    expect(content.innerHTML).toBe(html);
  });

  it("a device that is not in the catalogue (damaged settings) still shows the picture", () => {
    mount(props({ mockupDevice: "pixel-9" as EditParams["mockupDevice"] }));
    const content = screen.getByTestId("preview-content");
    expect(content.querySelector("[data-part=frame]")).toBeNull();
    expect(content.querySelector("img")).toHaveAttribute("src", picture);
  });

  it("recomputes each derived CSS text only when its own inputs change", () => {
    const { update } = mount(props());
    const calls = () =>
      [css.backdropStyle, css.contentStyle, css.groupStyle, css.boxStyle, css.pictureStyle].map((f) => vi.mocked(f).mock.calls.length);
    const start = calls();
    update(props({ brightness: 130 }));
    expect(calls()).toEqual([start[0], start[1], start[2], start[3], start[4]! + 1]);
    update(props({ brightness: 130, shadow: 10 }));
    expect(calls()).toEqual([start[0], start[1], start[2], start[3]! + 1, start[4]! + 1]);
    update(props({ brightness: 130, shadow: 10, rotateX: 4, canvasBg: "lines" }));
    expect(calls()).toEqual([start[0]! + 1, start[1]! + 1, start[2], start[3]! + 1, start[4]! + 1]);
    // the same props again: the memoised preview does not render at all
    const renders = vi.mocked(useI18n).mock.calls.length;
    update(props({ brightness: 130, shadow: 10, rotateX: 4, canvasBg: "lines" }));
    expect(vi.mocked(useI18n).mock.calls.length).toBe(renders);
    update(props({ brightness: 131, shadow: 10, rotateX: 4, canvasBg: "lines" }));
    expect(vi.mocked(useI18n).mock.calls.length).toBe(renders + 1);
  });
});

describe("CanvasPreview controls", () => {
  it("the backdrop bar reports its choice, the clear button closes", () => {
    localStorage.setItem("lumacrest_lang", "es");
    const p = props({ canvasBg: "dots" });
    mount(p);
    fireEvent.click(screen.getByRole("button", { name: "Líneas" }));
    fireEvent.click(screen.getByRole("button", { name: "Sólido" }));
    fireEvent.click(screen.getByRole("button", { name: "Puntos" }));
    expect(vi.mocked(p.onCanvasBgChange).mock.calls).toEqual([["lines"], ["none"], ["dots"]]);
    expect(screen.getByRole("button", { name: "Puntos" })).toHaveAttribute("aria-pressed", "true");
    fireEvent.click(screen.getByRole("button", { name: "Eliminar captura" }));
    expect(p.onClose).toHaveBeenCalledTimes(1);
    expect(vi.mocked(p.onClose).mock.calls[0]).toEqual([]);
  });

  it("the backdrop follows the choice and the theme", () => {
    const { update } = mount(props({ canvasBg: "dots" }));
    expect(backdrop().style.backgroundImage).toContain("rgb(161, 161, 170)");
    update(props({ canvasBg: "dots", dark: true }));
    expect(backdrop().style.backgroundImage).toContain("rgba(161, 161, 170, 0.15)");
    update(props({ canvasBg: "none", dark: true }));
    expect(backdrop().style.backgroundImage).toBe("none");
  });
});
