// The editor's real preview on the test page: mounted with React at a fixed place, fitted to its
// picture, then panned with the mouse so that the content node starts at the area's left edge.

import { createRoot } from "react-dom/client";
import type { EditParams } from "../../../src/app/lib/edit/params";
import { I18nProvider } from "../../../src/app/lib/i18n";
import { CanvasPreview } from "../../../src/app/editor/preview/canvas-preview";

export interface Scene {
  area: HTMLElement;
  layer: HTMLElement;
  content: HTMLElement;
  remove(): void;
}

export interface SceneOptions {
  width?: number;
  height?: number;
  /** Where the content node's top goes in the area, after the fit; null keeps the fit's view. */
  top?: number | null;
}

function frames(n = 2): Promise<void> {
  return new Promise((resolve) => {
    const step = (left: number) => (left === 0 ? resolve() : requestAnimationFrame(() => step(left - 1)));
    step(n);
  });
}

export async function waitFor(condition: () => boolean, what: string, timeoutMs = 5000): Promise<void> {
  const start = performance.now();
  while (!condition()) {
    if (performance.now() - start > timeoutMs) throw new Error(`timed out waiting for ${what}`);
    await frames(1);
  }
}

function mouse(target: Element, type: string, x: number, y: number): void {
  target.dispatchEvent(new MouseEvent(type, { bubbles: true, button: 0, clientX: x, clientY: y }));
}

function viewOf(layer: HTMLElement): { x: number; y: number } {
  const m = /translate\((-?[\d.e-]+)px, (-?[\d.e-]+)px\)/.exec(layer.style.transform);
  return { x: Number(m?.[1] ?? 0), y: Number(m?.[2] ?? 0) };
}

export async function mountPreview(picture: string, p: EditParams, options: SceneOptions = {}): Promise<Scene> {
  const { width = 760, height = 820, top = 60 } = options;
  const host = document.createElement("div");
  host.style.cssText = `position:absolute;left:60px;top:40px;width:${width}px;height:${height}px;background:#ffffff`;
  document.body.append(host);
  const root = createRoot(host);
  let content: HTMLElement | null = null;
  root.render(
    <I18nProvider>
      <CanvasPreview
        {...p}
        image={picture}
        dark={false}
        onCanvasBgChange={() => {}}
        onClose={() => {}}
        contentRef={(node: HTMLElement | null) => {
          content = node;
        }}
      />
    </I18nProvider>,
  );
  await waitFor(() => content !== null, "the preview");
  const area = host.firstElementChild as HTMLElement;
  const layer = area.querySelector<HTMLElement>("[data-testid=preview-layer]")!;
  const node = content as unknown as HTMLElement;
  // The preview shows display copies, made in a worker (an image where the engine cannot).
  const surfaces = () => [...node.querySelectorAll<HTMLElement & { picture?: string }>("[data-display-surface]")];
  await waitFor(() => surfaces().every((s) => s.picture !== undefined), "the display copies", 20000);
  for (const img of node.querySelectorAll("img")) await img.decode();
  const boxPicture = node.querySelector<HTMLElement>('[aria-label="capture"], img[alt="capture"]');
  if (boxPicture) {
    // fitted, and faded in
    await waitFor(() => layer.style.transform !== "translate(0px, 0px) scale(1)" || boxPicture.style.opacity === "1", "the fit");
    await waitFor(() => getComputedStyle(boxPicture).opacity === "1", "the picture's fade");
  }
  if (top !== null) {
    // drag the view as a user would: the content node's left edge to the area's, its top to `top`
    const rect = area.getBoundingClientRect();
    const now = viewOf(layer);
    const from = { x: rect.left + 5, y: rect.top + 5 };
    mouse(area, "mousedown", from.x, from.y);
    mouse(area, "mousemove", from.x - now.x, from.y - now.y + top);
    mouse(area, "mouseup", from.x - now.x, from.y - now.y + top);
  }
  await frames(3);
  return {
    area,
    layer,
    content: node,
    remove: () => {
      root.unmount();
      host.remove();
    },
  };
}
