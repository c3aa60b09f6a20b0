import { Bookmark, Clipboard, Download, Layers, Moon, Redo2, Sun, Undo2, type LucideIcon } from "lucide-react";
import { pillViews, type View } from "../lib/editor";
import { useI18n, type TextKey } from "../lib/i18n";

const viewLabels: Record<(typeof pillViews)[number], TextKey> = {
  editor: "editor",
  capturas: "captures",
  editadas: "edited",
  mocks: "mocks",
};

function RoundButton({
  icon: Icon,
  label,
  onClick,
  disabled,
}: {
  icon: LucideIcon;
  label: string;
  onClick: () => void;
  disabled?: boolean;
}) {
  return (
    <button
      type="button"
      title={label}
      aria-label={label}
      onClick={onClick}
      disabled={disabled}
      className="flex h-8 w-8 items-center justify-center rounded-full text-zinc-600 transition-colors hover:bg-zinc-100 disabled:cursor-not-allowed disabled:opacity-20 disabled:hover:bg-transparent dark:text-zinc-300 dark:hover:bg-zinc-800"
    >
      <Icon size={16} />
    </button>
  );
}

function ActionButton({
  icon: Icon,
  label,
  title,
  onClick,
  primary = false,
}: {
  icon: LucideIcon;
  label: string;
  title?: string;
  onClick: () => void;
  primary?: boolean;
}) {
  return (
    <button
      type="button"
      title={title ?? label}
      onClick={onClick}
      className={`flex h-8 items-center gap-1.5 rounded-lg px-3 text-xs font-medium transition-colors ${
        primary
          ? "bg-zinc-900 text-white hover:bg-zinc-800 dark:bg-zinc-100 dark:text-zinc-900 dark:hover:bg-white"
          : "text-zinc-700 hover:bg-zinc-100 dark:text-zinc-200 dark:hover:bg-zinc-800"
      }`}
    >
      <Icon size={14} />
      {label}
    </button>
  );
}

export interface HeaderProps {
  view: View;
  dark: boolean;
  canUndo: boolean;
  canRedo: boolean;
  onUndo(): void;
  onRedo(): void;
  onView(view: View): void;
  onSave(): void;
  onSaveTemplate(): void;
  onCopy(): void;
  onExport(): void;
  onToggleDark(): void;
}

export function Header(p: HeaderProps) {
  const { t } = useI18n();
  return (
    <header className="grid h-[52px] shrink-0 grid-cols-[1fr_auto_1fr] items-center border-b border-zinc-200 bg-white/80 px-3 backdrop-blur dark:border-zinc-800 dark:bg-zinc-950/80">
      <div className="flex items-center gap-1">
        <RoundButton icon={Undo2} label={t("undo")} onClick={p.onUndo} disabled={!p.canUndo} />
        <RoundButton icon={Redo2} label={t("redo")} onClick={p.onRedo} disabled={!p.canRedo} />
      </div>
      <nav className="flex items-center gap-0.5 rounded-full bg-zinc-100 p-1 dark:bg-zinc-900">
        {pillViews.map((v) => (
          <button
            key={v}
            type="button"
            aria-pressed={p.view === v}
            onClick={() => p.onView(v)}
            className={`rounded-full px-3.5 py-1 text-xs font-medium transition-colors ${
              p.view === v
                ? "bg-white text-zinc-900 shadow-sm ring-1 ring-zinc-200 dark:bg-zinc-700 dark:text-zinc-50 dark:ring-zinc-600"
                : "text-zinc-500 hover:text-zinc-800 dark:text-zinc-400 dark:hover:text-zinc-100"
            }`}
          >
            {t(viewLabels[v])}
          </button>
        ))}
      </nav>
      <div className="flex items-center justify-end gap-1">
        <ActionButton icon={Bookmark} label={t("save")} onClick={p.onSave} />
        <ActionButton icon={Layers} label={t("saveEdit")} title={t("saveAsTemplate")} onClick={p.onSaveTemplate} />
        <ActionButton icon={Clipboard} label={t("copy")} onClick={p.onCopy} />
        <ActionButton icon={Download} label={t("export")} onClick={p.onExport} primary />
        <div className="mx-1 h-5 w-px bg-zinc-200 dark:bg-zinc-800" />
        <RoundButton
          icon={p.dark ? Sun : Moon}
          label={p.dark ? t("lightMode") : t("darkMode")}
          onClick={p.onToggleDark}
        />
      </div>
    </header>
  );
}
