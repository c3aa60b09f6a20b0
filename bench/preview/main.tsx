// Preview benchmark page: a 3840 × 2160 capture in the editor's preview beside its properties
// panel. Measures the time from a wheel event or a slider input to the next frame, and the same on
// a bare page that applies the same CSS change to the same image in the same layout (the floor).
// Reports the times; the runner prints median and 95th percentile.

import { useState } from "react";
import { createRoot } from "react-dom/client";
import "../../src/app/globals.css";
import { CanvasPreview } from "../../src/app/editor/preview/canvas-preview";
import { PropertiesPanel } from "../../src/app/editor/panels/properties-panel";
import { defaultEditParams, type EditParams } from "../../src/app/lib/edit/params";
import { I18nProvider } from "../../src/app/lib/i18n";
import {
  backdropStyle,
  boxStyle,
  contentStyle,
  groupStyle,
  pictureStyle,
  viewTransformCss,
  type CssStyle,
} from "../../src/app/lib/render/preview-css";
import { filterText } from "../../src/app/lib/edit/rules";
import { fitBox, fitView, zoomView } from "../../src/app/lib/render/preview-view";
import { installHarness } from "../../tests/pages/render/harness-page";

const query = new URLSearchParams(location.search);
const events = Number(query.get("events") ?? 200);
const warmup = 20;
const width = 1280;
const height = 860;
const panelWidth = 300;

function capture(w: number, h: number): string {
  const canvas = document.createElement("canvas");
  canvas.width = w;
  canvas.height = h;
  const ctx = canvas.getContext("2d")!;
  const g = ctx.createLinearGradient(0, 0, w, h);
  g.addColorStop(0, "#1e293b");
  g.addColorStop(1, "#0f766e");
  ctx.fillStyle = g;
  ctx.fillRect(0, 0, w, h);
  for (let i = 0; i < 400; i++) {
    ctx.fillStyle = `hsl(${(i * 37) % 360} 70% ${30 + (i % 5) * 10}%)`;
    ctx.fillRect((i * 211) % w, (i * 127) % h, 40 + ((i * 13) % 400), 20 + ((i * 7) % 200));
  }
  ctx.fillStyle = "#f8fafc";
  ctx.font = "20px sans-serif";
  for (let y = 30; y < h; y += 28) ctx.fillText("The quick brown fox jumps over the lazy dog 0123456789 ".repeat(8), 10, y);
  const url = canvas.toDataURL("image/png");
  canvas.width = 0;
  canvas.height = 0;
  return url;
}

/** Resolves after the next frame has been drawn: the frame's callbacks, style, layout and paint. */
function nextFrame(): Promise<number> {
  return new Promise((resolve) =>
    requestAnimationFrame(() => {
      const channel = new MessageChannel();
      channel.port1.onmessage = () => resolve(performance.now());
      channel.port2.postMessage(null);
    }),
  );
}

async function settle(frames = 5): Promise<void> {
  for (let i = 0; i < frames; i++) await nextFrame();
}

interface Times {
  /** From the event to the end of the next frame. */
  frame: number[];
  /** The event's own script: handlers, and for the preview React's render and commit. */
  script: number[];
}

async function measure(act: (i: number) => void): Promise<Times> {
  const times: Times = { frame: [], script: [] };
  for (let i = 0; i < warmup + events; i++) {
    // start each event right after a frame, as input arrives between frames
    await nextFrame();
    const start = performance.now();
    act(i);
    const handled = performance.now();
    const end = await nextFrame();
    if (i >= warmup) {
      times.frame.push(end - start);
      times.script.push(handled - start);
    }
  }
  return times;
}

const brightnessAt = (i: number) => 100 + ((i * 7) % 100);
const deltaAt = (i: number) => (i % 2 === 0 ? -100 : 100);

function EditorStandIn({ image }: { image: string }) {
  const [p, setP] = useState<EditParams>(defaultEditParams);
  const set = <K extends keyof EditParams>(key: K) => (value: EditParams[K]) => setP((q) => ({ ...q, [key]: value }));
  return (
    <div className="flex" style={{ width, height }}>
      <div className="min-w-0 flex-1">
        <CanvasPreview {...p} image={image} dark={false} onCanvasBgChange={set("canvasBg")} onClose={() => {}} />
      </div>
      <PropertiesPanel
        {...p}
        fileName="bench"
        onFileNameChange={() => {}}
        onReset={() => {}}
        onBgTypeChange={set("bgType")}
        onCustomColorsChange={set("customColors")}
        onPaddingChange={set("padding")}
        onAspectRatioChange={set("aspectRatio")}
        onRotateXChange={set("rotateX")}
        onRotateYChange={set("rotateY")}
        onRotateZChange={set("rotateZ")}
        onBorderWidthChange={set("borderWidth")}
        onBorderColorChange={set("borderColor")}
        onShadowChange={set("shadow")}
        onRoundedCornerChange={set("roundedCorner")}
        onBrightnessChange={set("brightness")}
        onContrastChange={set("contrast")}
        onSaturationChange={set("saturation")}
      />
    </div>
  );
}

function setSlider(input: HTMLInputElement, value: number): void {
  // as the browser does on a drag: the value changes, then an input event
  const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")!.set!;
  setter.call(input, String(value));
  input.dispatchEvent(new Event("input", { bubbles: true }));
}

async function previewTimes(image: string): Promise<{ wheel: Times; slider: Times }> {
  const host = document.createElement("div");
  document.body.append(host);
  const root = createRoot(host);
  root.render(
    <I18nProvider>
      <EditorStandIn image={image} />
    </I18nProvider>,
  );
  const picture = await new Promise<HTMLImageElement>((resolve) => {
    const look = () => {
      const img = host.querySelector<HTMLImageElement>('img[alt="capture"]');
      if (img && img.complete && img.style.opacity === "1") resolve(img);
      else requestAnimationFrame(look);
    };
    look();
  });
  void picture;
  await settle(20);
  const area = host.querySelector<HTMLElement>("[data-testid=preview-area]")!;
  const rect = area.getBoundingClientRect();
  const wheel = await measure((i) =>
    area.dispatchEvent(new WheelEvent("wheel", { bubbles: true, deltaY: deltaAt(i), clientX: rect.left + rect.width / 2, clientY: rect.top + rect.height / 2 })),
  );
  [...host.querySelectorAll("button")].find((b) => b.hasAttribute("aria-expanded"))!.click();
  await settle(20);
  const slider = host.querySelector<HTMLInputElement>('input[type=range][aria-label="Brightness"]')!;
  const sliderTimes = await measure((i) => setSlider(slider, brightnessAt(i)));
  root.unmount();
  host.remove();
  return { wheel, slider: sliderTimes };
}

function element(style: CssStyle, ...children: HTMLElement[]): HTMLElement {
  const el = document.createElement("div");
  Object.assign(el.style, style);
  el.append(...children);
  return el;
}

/**
 * The floor: the same picture in the same elements with the same styles (taken from the same
 * functions), changed by writing the same CSS straight onto them, without React or the panel.
 */
async function floorTimes(image: string): Promise<{ wheel: Times; slider: Times }> {
  const p = defaultEditParams();
  const areaWidth = width - panelWidth;
  const img = document.createElement("img");
  img.src = image;
  Object.assign(img.style, pictureStyle(p), { opacity: "1" });
  const layer = element({ transformOrigin: "0 0", willChange: "transform" }, element(contentStyle(p), element(groupStyle(p.aspectRatio), element(boxStyle(p), img))));
  const backdrop = element({ width: "100%", height: "100%", ...backdropStyle(p.canvasBg, false) }, layer);
  const area = element({ position: "relative", width: `${areaWidth}px`, height: `${height}px`, overflow: "hidden" }, backdrop);
  document.body.append(area);
  await img.decode();
  let view = fitView(areaWidth, height, fitBox(img.naturalWidth, img.naturalHeight, null))!;
  layer.style.transform = viewTransformCss(view);
  await settle(20);
  const wheel = await measure((i) => {
    view = zoomView(view, areaWidth / 2, height / 2, deltaAt(i));
    layer.style.transform = viewTransformCss(view);
  });
  const slider = await measure((i) => {
    img.style.filter = filterText(brightnessAt(i), 100, 100);
  });
  area.remove();
  return { wheel, slider };
}

installHarness(async () => {
  const image = capture(3840, 2160);
  const floor = await floorTimes(image);
  const preview = await previewTimes(image);
  return { engine: query.get("engine"), userAgent: navigator.userAgent, events, picture: "3840 × 2160", preview, floor };
});
