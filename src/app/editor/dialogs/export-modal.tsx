import { useState } from "react";
import { exportTitle, type ExportRequest } from "../../lib/editor";
import { useI18n } from "../../lib/i18n";
import type { ExportFormat } from "../../lib/render";
import { ButtonRow, DialogButton, DialogFrame } from "./dialog-frame";

const formats: readonly ExportFormat[] = ["png", "jpeg", "webp"];
const scales = [1, 2, 3] as const;

function Choice({ selected, onClick, children }: { selected: boolean; onClick: () => void; children: string }) {
  return (
    <button
      type="button"
      aria-pressed={selected}
      onClick={onClick}
      className={`flex-1 rounded-lg py-1.5 text-xs font-medium transition-colors ${
        selected
          ? "bg-zinc-900 text-white dark:bg-zinc-100 dark:text-zinc-900"
          : "bg-zinc-100 text-zinc-600 hover:bg-zinc-200 dark:bg-zinc-800 dark:text-zinc-300 dark:hover:bg-zinc-700"
      }`}
    >
      {children}
    </button>
  );
}

function Section({ label, children }: { label: string; children: React.ReactNode }) {
  return (
    <div className="mt-4">
      <div className="mb-1.5 text-xs font-medium text-zinc-500 dark:text-zinc-400">{label}</div>
      {children}
    </div>
  );
}

/**
 * Format, resolution, quality and file name of one export. The editor runs the export: `busy`
 * while it runs, and it closes the dialog when the export ended (an error leaves it open).
 */
export function ExportModal({
  fileName,
  busy,
  onExport,
  onClose,
}: {
  fileName: string;
  busy: boolean;
  onExport: (request: ExportRequest) => void;
  onClose: () => void;
}) {
  const { t } = useI18n();
  const [format, setFormat] = useState<ExportFormat>("png");
  const [scale, setScale] = useState(1);
  const [quality, setQuality] = useState(90);
  const [title, setTitle] = useState(() => exportTitle(fileName));

  return (
    <DialogFrame title={t("exportImage")} testId="export-modal">
      <Section label={t("exportFormat")}>
        <div className="flex gap-2">
          {formats.map((f) => (
            <Choice key={f} selected={f === format} onClick={() => setFormat(f)}>
              {f.toUpperCase()}
            </Choice>
          ))}
        </div>
      </Section>
      <Section label={t("resolution")}>
        <div className="flex gap-2">
          {scales.map((s) => (
            <Choice key={s} selected={s === scale} onClick={() => setScale(s)}>
              {`${s}x`}
            </Choice>
          ))}
        </div>
      </Section>
      {format !== "png" ? (
        <Section label={t("quality")}>
          <div className="flex items-center gap-3">
            <input
              type="range"
              min={10}
              max={100}
              step={1}
              value={quality}
              aria-label={t("quality")}
              onChange={(e) => setQuality(Number(e.target.value))}
              className="flex-1 accent-accent"
            />
            <span className="w-10 text-right text-xs tabular-nums text-zinc-600 dark:text-zinc-300">{quality}%</span>
          </div>
        </Section>
      ) : null}
      <Section label={t("fileName")}>
        <input
          type="text"
          value={title}
          aria-label={t("fileName")}
          onChange={(e) => setTitle(e.target.value)}
          className="w-full rounded-lg border border-zinc-200 px-2.5 py-1.5 text-xs outline-none focus:ring-2 focus:ring-accent/50 dark:border-zinc-700"
        />
      </Section>
      <ButtonRow>
        <DialogButton look="outline" onClick={onClose}>
          {t("cancel")}
        </DialogButton>
        <DialogButton look="dark" onClick={() => onExport({ format, scale, quality, title })} disabled={busy}>
          {busy ? t("exportStarted") : t("export")}
        </DialogButton>
      </ButtonRow>
    </DialogFrame>
  );
}
