import { memo } from "react";
import type { MockupColorId, MockupDeviceId } from "../../lib/edit/params";
import { useI18n } from "../../lib/i18n";
import { mockupDevices } from "../../lib/render/devices";
import { SectionLabel } from "../../components/section-label";

export interface MockupPanelProps {
  mockupDevice: MockupDeviceId | null;
  onMockupDeviceChange: (device: MockupDeviceId | null) => void;
  mockupColor: MockupColorId;
  onMockupColorChange: (color: MockupColorId) => void;
}

const deviceGlyphs: Record<MockupDeviceId, string> = {
  "iphone-15": "▯",
  "ipad-pro": "▭",
  "macbook-pro": "▱",
  imac: "⎔",
};

/** The panel's own swatch colours: the same four as the frames. */
const swatches: { id: MockupColorId; color: string }[] = [
  { id: "black", color: "#1a1a1a" },
  { id: "white", color: "#f5f5f0" },
  { id: "silver", color: "#c0c0c0" },
  { id: "gold", color: "#e8d5b7" },
];

const entryBase = "flex items-center gap-3 rounded-md px-3 py-1.5 text-left transition-colors";
const entryChosen = "bg-zinc-100 text-zinc-900 dark:bg-zinc-800 dark:text-zinc-100";
const entryOther = "text-zinc-600 hover:bg-zinc-50 dark:text-zinc-400 dark:hover:bg-zinc-900";

function MockupPanelImpl({ mockupDevice, onMockupDeviceChange, mockupColor, onMockupColorChange }: MockupPanelProps) {
  const { t } = useI18n();
  return (
    <aside className="flex w-64 shrink-0 flex-col border-l border-zinc-200 bg-white dark:border-zinc-800 dark:bg-zinc-950">
      <div className="flex h-10 shrink-0 items-center border-b border-zinc-200 px-4 dark:border-zinc-800">
        <h2 className="text-[11px] font-semibold uppercase tracking-wider text-zinc-500">{t("mockup")}</h2>
      </div>
      <div className="flex flex-1 flex-col gap-4 overflow-y-auto px-4 py-3 text-xs">
        <div>
          <SectionLabel>{t("device")}</SectionLabel>
          <div className="flex flex-col gap-0.5">
            <button
              type="button"
              aria-pressed={mockupDevice === null}
              onClick={() => onMockupDeviceChange(null)}
              className={`${entryBase} ${mockupDevice === null ? entryChosen : entryOther}`}
            >
              <svg width={14} height={14} viewBox="0 0 14 14" fill="none" stroke="currentColor" strokeWidth={1.5} strokeLinecap="round" className="opacity-40" aria-hidden>
                <path d="M3.5 3.5l7 7M10.5 3.5l-7 7" />
              </svg>
              <span>{t("none")}</span>
            </button>
            {mockupDevices.map((d) => (
              <button
                key={d.id}
                type="button"
                aria-pressed={mockupDevice === d.id}
                onClick={() => onMockupDeviceChange(d.id)}
                className={`${entryBase} ${mockupDevice === d.id ? entryChosen : entryOther}`}
              >
                <span className="flex size-3.5 shrink-0 items-center justify-center rounded-sm border border-zinc-300 text-[7px] leading-none text-[#a1a1aa] dark:border-zinc-600" aria-hidden>
                  {deviceGlyphs[d.id]}
                </span>
                <span>{d.name}</span>
              </button>
            ))}
          </div>
        </div>
        {mockupDevice !== null && (
          <>
            <div>
              <SectionLabel>{t("frameColor")}</SectionLabel>
              <div className="flex gap-2.5">
                {swatches.map((s) => (
                  <button
                    key={s.id}
                    type="button"
                    title={s.id}
                    aria-label={s.id}
                    aria-pressed={mockupColor === s.id}
                    onClick={() => onMockupColorChange(s.id)}
                    style={{ backgroundColor: s.color }}
                    className={`size-7 rounded-full border-2 transition-colors ${
                      mockupColor === s.id ? "border-zinc-900 dark:border-zinc-100" : "border-zinc-200 dark:border-zinc-700"
                    }`}
                  />
                ))}
              </div>
            </div>
            <p className="text-[10px] text-zinc-500">{t("rotationHint")}</p>
          </>
        )}
      </div>
    </aside>
  );
}

/** The mockup tool's side panel: the device and its frame colour. */
export const MockupPanel = memo(MockupPanelImpl);
