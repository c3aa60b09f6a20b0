// Screenshots of the live preview and its two side panels as the engine shows them, kept as test
// artefacts for a person to look at: no device, each device, the dark theme, both languages.

import { useState } from "react";
import { createRoot } from "react-dom/client";
import "../../../src/app/globals.css";
import { CanvasPreview } from "../../../src/app/editor/preview/canvas-preview";
import { MockupPanel } from "../../../src/app/editor/panels/mockup-panel";
import { PropertiesPanel } from "../../../src/app/editor/panels/properties-panel";
import { defaultEditParams, type EditParams } from "../../../src/app/lib/edit/params";
import { I18nProvider, type Lang } from "../../../src/app/lib/i18n";
import { installHarness } from "./harness-page";
import { waitFor } from "./preview-scene";

const width = 1280;
const height = 860;

/** A screen-like picture: a window with a title bar, a sidebar and lines of text. */
function capture(): string {
  const canvas = document.createElement("canvas");
  canvas.width = 1200;
  canvas.height = 760;
  const ctx = canvas.getContext("2d")!;
  ctx.fillStyle = "#ffffff";
  ctx.fillRect(0, 0, 1200, 760);
  ctx.fillStyle = "#e2e8f0";
  ctx.fillRect(0, 0, 1200, 48);
  ["#ef4444", "#f59e0b", "#22c55e"].forEach((c, i) => {
    ctx.fillStyle = c;
    ctx.beginPath();
    ctx.arc(26 + i * 24, 24, 7, 0, Math.PI * 2);
    ctx.fill();
  });
  ctx.fillStyle = "#0f172a";
  ctx.fillRect(0, 48, 260, 712);
  ctx.fillStyle = "#0d9488";
  ctx.fillRect(20, 80, 220, 36);
  ctx.fillStyle = "#94a3b8";
  for (let y = 140; y < 700; y += 44) ctx.fillRect(24, y, 150 + ((y * 7) % 60), 12);
  ctx.fillStyle = "#0f172a";
  ctx.font = "bold 40px sans-serif";
  ctx.fillText("Quarterly report", 300, 120);
  ctx.fillStyle = "#64748b";
  ctx.font = "20px sans-serif";
  for (let y = 170; y < 380; y += 32) ctx.fillText("The quick brown fox jumps over the lazy dog, again and again.", 300, y);
  const bars = [180, 260, 220, 320, 290, 360];
  bars.forEach((h, i) => {
    ctx.fillStyle = i % 2 ? "#14b8a6" : "#6366f1";
    ctx.fillRect(320 + i * 130, 720 - h, 90, h);
  });
  return canvas.toDataURL("image/png");
}

type Panel = "properties" | "properties-advanced" | "mockup";

interface Shot {
  name: string;
  lang: Lang;
  dark: boolean;
  panel: Panel;
  params: Partial<EditParams>;
  /** Scroll the panel's body to its end before the picture is taken. */
  scrolled?: boolean;
}

const noop = () => {};

function Scene({ shot, image }: { shot: Shot; image: string }) {
  const [p] = useState<EditParams>(() => ({ ...defaultEditParams(), ...shot.params }));
  return (
    <div className={shot.dark ? "dark" : ""} style={{ width, height }}>
      <div className="flex h-full bg-[var(--background)] text-[var(--foreground)]" style={{ width, height }}>
        <div className="min-w-0 flex-1">
          <CanvasPreview {...p} image={image} dark={shot.dark} onCanvasBgChange={noop} onClose={noop} />
        </div>
        {shot.panel === "mockup" ? (
          <MockupPanel mockupDevice={p.mockupDevice} mockupColor={p.mockupColor} onMockupDeviceChange={noop} onMockupColorChange={noop} />
        ) : (
          <PropertiesPanel
            {...p}
            fileName="lumacrest-2026-12-15"
            onFileNameChange={noop}
            onReset={noop}
            onBgTypeChange={noop}
            onCustomColorsChange={noop}
            onPaddingChange={noop}
            onAspectRatioChange={noop}
            onRotateXChange={noop}
            onRotateYChange={noop}
            onRotateZChange={noop}
            onBorderWidthChange={noop}
            onBorderColorChange={noop}
            onShadowChange={noop}
            onRoundedCornerChange={noop}
            onBrightnessChange={noop}
            onContrastChange={noop}
            onSaturationChange={noop}
          />
        )}
      </div>
    </div>
  );
}

const styled: Partial<EditParams> = { bgType: "g2", padding: 40, shadow: 60, roundedCorner: 16 };
const shots: Shot[] = [
  { name: "preview-plain-en", lang: "en", dark: false, panel: "properties", params: {} },
  { name: "preview-styled-en", lang: "en", dark: false, panel: "properties", params: { ...styled, bgType: "custom", borderWidth: 4 } },
  { name: "properties-advanced-en", lang: "en", dark: false, panel: "properties-advanced", params: { ...styled, rotateX: 8, rotateY: -18, borderWidth: 4 } },
  { name: "properties-advanced-end-en", lang: "en", dark: false, panel: "properties-advanced", params: { ...styled, borderWidth: 4 }, scrolled: true },
  { name: "properties-advanced-es", lang: "es", dark: false, panel: "properties-advanced", params: { ...styled, rotateX: 12, canvasBg: "lines" } },
  { name: "properties-advanced-end-es", lang: "es", dark: false, panel: "properties-advanced", params: { ...styled, brightness: 120 }, scrolled: true },
  { name: "preview-dark-en", lang: "en", dark: true, panel: "properties-advanced", params: { ...styled, bgType: "g7", rotateY: 18, rotateX: 8 } },
  { name: "mockup-iphone-15-gold-en", lang: "en", dark: false, panel: "mockup", params: { mockupDevice: "iphone-15", mockupColor: "gold" } },
  { name: "mockup-ipad-pro-silver-es", lang: "es", dark: false, panel: "mockup", params: { mockupDevice: "ipad-pro", mockupColor: "silver" } },
  { name: "mockup-macbook-pro-black-en", lang: "en", dark: false, panel: "mockup", params: { mockupDevice: "macbook-pro", rotateX: 12 } },
  { name: "mockup-imac-white-es", lang: "es", dark: false, panel: "mockup", params: { mockupDevice: "imac", mockupColor: "white" } },
  { name: "mockup-none-es", lang: "es", dark: false, panel: "mockup", params: {} },
  { name: "mockup-imac-dark-en", lang: "en", dark: true, panel: "mockup", params: { mockupDevice: "imac", mockupColor: "silver", canvasBg: "lines" } },
];

installHarness(async (io) => {
  const image = capture();
  const out: Record<string, string> = {};
  for (const shot of shots) {
    localStorage.setItem("lumacrest_lang", shot.lang);
    document.documentElement.classList.toggle("dark", shot.dark);
    const host = document.createElement("div");
    document.body.append(host);
    const root = createRoot(host);
    root.render(
      <I18nProvider>
        <Scene shot={shot} image={image} />
      </I18nProvider>,
    );
    await waitFor(() => host.querySelector("[data-testid=preview-area]") !== null, "the preview");
    await document.fonts.ready;
    for (const img of host.querySelectorAll("img")) await img.decode();
    const picture = host.querySelector<HTMLImageElement>('img[alt="capture"]');
    if (picture) await waitFor(() => getComputedStyle(picture).opacity === "1", "the picture's fade");
    if (shot.panel === "properties-advanced") {
      const toggle = [...host.querySelectorAll("button")].find((b) => b.hasAttribute("aria-expanded"))!;
      toggle.click();
      await waitFor(() => host.querySelector("[data-testid=advanced]") !== null, "the advanced section");
      const advanced = host.querySelector("[data-testid=advanced]")!;
      await Promise.all(advanced.getAnimations().map((a) => a.finished)); // its fade-in
      if (shot.scrolled) {
        const body = host.querySelector("[data-testid=advanced]")!.parentElement!;
        await waitFor(() => {
          body.scrollTop = body.scrollHeight;
          return body.scrollTop > 0;
        }, "the panel to scroll");
      }
    }
    out[shot.name] = await io.screenshot({ x: 0, y: 0, width, height });
    root.unmount();
    host.remove();
  }
  return { engine: new URLSearchParams(location.search).get("engine"), shots: out };
});
