import { ChevronDown, Plus, RotateCcw } from "lucide-react";
import { memo, useState, type ReactNode } from "react";
import { AxisSlider } from "../../components/axis-slider";
import { ColorSwatch } from "../../components/color-swatch";
import { SectionLabel } from "../../components/section-label";
import { SliderControl } from "../../components/slider-control";
import type { AspectRatioId, BgType } from "../../lib/edit/params";
import { aspectRatios, backgroundPresets } from "../../lib/edit/presets";
import { backgroundCss } from "../../lib/edit/rules";
import { activeRotationPreset, rotationPresets } from "../../lib/edit/rotation-presets";
import { useI18n } from "../../lib/i18n";

export interface PropertiesPanelProps {
  fileName: string;
  onFileNameChange: (fileName: string) => void;
  onReset: () => void;
  bgType: BgType;
  onBgTypeChange: (bgType: BgType) => void;
  customColors: string[];
  onCustomColorsChange: (colors: string[]) => void;
  padding: number;
  onPaddingChange: (padding: number) => void;
  aspectRatio: AspectRatioId;
  onAspectRatioChange: (aspectRatio: AspectRatioId) => void;
  rotateX: number;
  onRotateXChange: (degrees: number) => void;
  rotateY: number;
  onRotateYChange: (degrees: number) => void;
  rotateZ: number;
  onRotateZChange: (degrees: number) => void;
  borderWidth: number;
  onBorderWidthChange: (px: number) => void;
  borderColor: string;
  onBorderColorChange: (color: string) => void;
  shadow: number;
  onShadowChange: (shadow: number) => void;
  roundedCorner: number;
  onRoundedCornerChange: (px: number) => void;
  brightness: number;
  onBrightnessChange: (percent: number) => void;
  contrast: number;
  onContrastChange: (percent: number) => void;
  saturation: number;
  onSaturationChange: (percent: number) => void;
}

/** The colour shown for a custom colour that the list lacks. */
const missingColor = "#cccccc";

const checkerboard = {
  backgroundImage: "repeating-conic-gradient(#e4e4e7 0% 25%, transparent 0% 50%)",
  backgroundSize: "6px 6px",
  opacity: 0.6,
} as const;

/** A text at the left, its value at the right, above a slider. */
function ValueRow({ label, value, tight, muted }: { label: string; value: string; tight?: boolean; muted?: boolean }) {
  return (
    <div className={`flex items-center justify-between ${tight ? "mb-1.5" : "mb-2"}`}>
      <span className="text-[11px] text-zinc-500 dark:text-zinc-400">{label}</span>
      <span className={`text-[11px] font-medium tabular-nums ${muted ? "text-zinc-400 dark:text-zinc-500" : "text-zinc-700 dark:text-zinc-300"}`}>
        {value}
      </span>
    </div>
  );
}

function Section({ children }: { children: ReactNode }) {
  return <section>{children}</section>;
}

function PropertiesPanelImpl(p: PropertiesPanelProps) {
  const { t } = useI18n();
  // Closed on every mount: switching tools and back closes it again.
  const [advanced, setAdvanced] = useState(false);
  const active = activeRotationPreset(p.rotateX, p.rotateY, p.rotateZ);

  const setCustomColor = (index: number, color: string) => {
    const next = [...p.customColors];
    // A hole stays empty (shown as the missing colour, left out of the background).
    while (next.length < index) next.push("");
    next[index] = color;
    p.onCustomColorsChange(next);
  };

  return (
    <aside className="flex w-[300px] shrink-0 flex-col border-l border-zinc-200/70 bg-white dark:border-zinc-800/70 dark:bg-zinc-950">
      <div className="flex h-12 shrink-0 items-center justify-between border-b border-zinc-200/70 px-5 dark:border-zinc-800/70">
        <h2 className="text-[11px] font-medium uppercase tracking-[0.14em] text-zinc-500">{t("properties")}</h2>
        <button
          type="button"
          title={t("resetAll")}
          aria-label={t("resetAll")}
          onClick={() => p.onReset()}
          className="flex size-7 items-center justify-center rounded-full text-zinc-400 transition-colors hover:bg-zinc-100 hover:text-zinc-700 dark:hover:bg-zinc-800 dark:hover:text-zinc-200"
        >
          <RotateCcw size={14} strokeWidth={1.6} />
        </button>
      </div>
      <div className="flex flex-1 flex-col gap-6 overflow-y-auto px-5 py-6 text-xs">
        <Section>
          <SectionLabel>{t("name")}</SectionLabel>
          <input
            type="text"
            value={p.fileName}
            placeholder={t("fileName")}
            onChange={(e) => p.onFileNameChange(e.currentTarget.value)}
            className="w-full rounded-xl bg-zinc-100/70 px-3 py-2 text-[13px] outline-none ring-zinc-200 focus:bg-white focus:ring-2 dark:bg-zinc-900/70 dark:ring-zinc-800 dark:focus:bg-zinc-950"
          />
        </Section>

        <Section>
          <SectionLabel>{t("background")}</SectionLabel>
          <div className="grid grid-cols-5 gap-2">
            {backgroundPresets.map((preset) => {
              const chosen = preset.id === p.bgType;
              const title = preset.id === "custom" ? t("custom") : preset.id;
              const fill =
                preset.id === "none" ? undefined : preset.id === "custom" ? undefined : { background: backgroundCss(preset.id) };
              return (
                <button
                  key={preset.id}
                  type="button"
                  title={title}
                  aria-label={title}
                  aria-pressed={chosen}
                  onClick={() => p.onBgTypeChange(preset.id)}
                  style={fill}
                  className={`relative aspect-square overflow-hidden rounded-xl border transition-all duration-200 active:scale-[0.97] ${
                    chosen
                      ? "border-zinc-900 ring-1 ring-zinc-900 ring-offset-1 dark:border-white dark:ring-white dark:ring-offset-zinc-950"
                      : "border-zinc-200 shadow-sm hover:scale-[1.02] hover:border-zinc-400 dark:border-zinc-700 dark:hover:border-zinc-500"
                  } ${preset.id === "custom" ? "flex items-center justify-center bg-zinc-50 dark:bg-zinc-900" : ""}`}
                >
                  {preset.id === "none" && <span className="absolute inset-0" style={checkerboard} />}
                  {/* Drawn: no font the app ships holds the wide plus "＋". */}
                  {preset.id === "custom" && <Plus aria-hidden className="size-[11px] text-zinc-400" strokeWidth={1.5} />}
                </button>
              );
            })}
          </div>
          {p.bgType === "custom" && (
            <div className="mt-1 flex items-center gap-2 pt-0" data-testid="custom-colors">
              {[0, 1, 2].map((i) => (
                <ColorSwatch
                  key={i}
                  color={p.customColors[i] || missingColor}
                  label={`${t("custom")} ${i + 1}`}
                  onChange={(color) => setCustomColor(i, color)}
                />
              ))}
              <span className="text-[11px] text-zinc-400">{t("custom")}</span>
            </div>
          )}
          {p.bgType !== "none" && (
            <div className="mt-4" data-testid="padding-row">
              <ValueRow label={t("padding")} value={`${p.padding}px`} />
              <SliderControl min={0} max={80} value={p.padding} onChange={p.onPaddingChange} label={t("padding")} />
            </div>
          )}
        </Section>

        <Section>
          <SectionLabel>{t("proportion")}</SectionLabel>
          <div className="flex flex-wrap gap-1.5">
            {aspectRatios.map((r) => {
              const chosen = r.id === p.aspectRatio;
              return (
                <button
                  key={r.id}
                  type="button"
                  aria-pressed={chosen}
                  onClick={() => p.onAspectRatioChange(r.id)}
                  className={`rounded-full px-3 py-1.5 text-[11px] font-medium transition-colors ${
                    chosen
                      ? "bg-zinc-900 text-white shadow-sm dark:bg-zinc-100 dark:text-zinc-900"
                      : "bg-zinc-100 text-zinc-500 hover:text-zinc-700 dark:bg-zinc-900 dark:text-zinc-400 dark:hover:text-zinc-200"
                  }`}
                >
                  {r.id === "original" ? t("auto") : r.id}
                </button>
              );
            })}
          </div>
        </Section>

        <div className="h-px bg-zinc-200/70 dark:bg-zinc-800/70" />

        <button
          type="button"
          aria-expanded={advanced}
          onClick={() => setAdvanced((open) => !open)}
          className="flex w-full items-center justify-between rounded-xl border border-zinc-200/70 bg-zinc-50 px-3 py-2.5 text-[11px] font-medium tracking-wide text-zinc-600 transition-colors hover:bg-zinc-100 dark:border-zinc-800/70 dark:bg-zinc-900 dark:text-zinc-300 dark:hover:bg-zinc-800"
        >
          <span>{advanced ? "Ocultar avanzado" : "Mostrar avanzado"}</span>
          <ChevronDown size={14} className={`transition-transform duration-200 ${advanced ? "rotate-180" : ""}`} />
        </button>

        {advanced && (
          <div className="flex animate-fade-in flex-col gap-6" data-testid="advanced">
            <Section>
              <SectionLabel>{t("threeD")}</SectionLabel>
              <div className="grid grid-cols-4 gap-1.5">
                {rotationPresets.map((preset) => {
                  const chosen = active?.id === preset.id;
                  return (
                    <button
                      key={preset.id}
                      type="button"
                      aria-pressed={chosen}
                      onClick={() => {
                        p.onRotateXChange(preset.x);
                        p.onRotateYChange(preset.y);
                        p.onRotateZChange(preset.z);
                      }}
                      className={`flex flex-col items-center gap-1.5 rounded-xl p-2 text-[10px] font-medium leading-tight transition-colors ${
                        chosen
                          ? "bg-zinc-900 text-white dark:bg-white dark:text-zinc-900"
                          : "bg-zinc-50 text-zinc-600 hover:bg-zinc-100 dark:bg-zinc-900 dark:text-zinc-400 dark:hover:bg-zinc-800"
                      }`}
                    >
                      <span
                        aria-hidden
                        className="block h-6 w-8 rounded-[3px]"
                        style={{
                          background: "linear-gradient(135deg, #ff6b6b, #feca57, #48dbfb)",
                          transform: `perspective(300px) rotateX(${preset.x}deg) rotateY(${preset.y}deg) rotateZ(${preset.z}deg)`,
                          filter: "drop-shadow(0 1px 2px rgba(0,0,0,0.12))",
                        }}
                      />
                      <span>{t(preset.label)}</span>
                    </button>
                  );
                })}
              </div>
              <div className="mt-1 flex flex-col gap-2">
                <AxisSlider letter="X" value={p.rotateX} onChange={p.onRotateXChange} />
                <AxisSlider letter="Y" value={p.rotateY} onChange={p.onRotateYChange} />
                <AxisSlider letter="Z" value={p.rotateZ} onChange={p.onRotateZChange} />
              </div>
            </Section>

            <div className="flex flex-col gap-4">
              <div>
                <ValueRow label={t("border")} value={`${p.borderWidth}px`} />
                <SliderControl min={0} max={20} value={p.borderWidth} onChange={p.onBorderWidthChange} label={t("border")} />
                {p.borderWidth > 0 && (
                  <div className="mt-2 flex items-center gap-2" data-testid="border-color">
                    <ColorSwatch color={p.borderColor} onChange={p.onBorderColorChange} label={`${t("border")} color`} />
                    <span className="text-[11px] text-zinc-400">color</span>
                  </div>
                )}
              </div>
              <div>
                <ValueRow label={t("shadow")} value={String(p.shadow)} />
                <SliderControl min={0} max={100} value={p.shadow} onChange={p.onShadowChange} label={t("shadow")} />
              </div>
              <div>
                <ValueRow label={t("corners")} value={`${p.roundedCorner}px`} />
                <SliderControl min={0} max={50} value={p.roundedCorner} onChange={p.onRoundedCornerChange} label={t("corners")} />
              </div>
            </div>

            <Section>
              <SectionLabel>{t("adjustments")}</SectionLabel>
              <div className="flex flex-col gap-3">
                {(
                  [
                    ["brightness", p.brightness, p.onBrightnessChange],
                    ["contrast", p.contrast, p.onContrastChange],
                    ["saturation", p.saturation, p.onSaturationChange],
                  ] as const
                ).map(([key, value, onChange]) => (
                  <div key={key}>
                    <ValueRow label={t(key)} value={`${value}%`} tight muted />
                    <SliderControl min={50} max={200} value={value} onChange={onChange} label={t(key)} />
                  </div>
                ))}
              </div>
            </Section>
          </div>
        )}
      </div>
    </aside>
  );
}

/** The canvas tool's side panel: the file name and the edit settings, each reported at once. */
export const PropertiesPanel = memo(PropertiesPanelImpl);
