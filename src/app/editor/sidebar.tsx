import { Settings } from "lucide-react";
import { shareList, toolList, type ToolEntry, type ToolId } from "../lib/editor";
import { useI18n } from "../lib/i18n";
import { toolIcons } from "./icons";

function ToolButton({ entry, active, onClick }: { entry: ToolEntry; active: boolean; onClick: () => void }) {
  const { t } = useI18n();
  const Icon = toolIcons[entry.icon];
  return (
    <button
      type="button"
      aria-pressed={active}
      data-tool={entry.id}
      onClick={onClick}
      className={`flex w-full items-center gap-2.5 rounded-lg px-3 py-2 text-left text-sm transition-colors ${
        active
          ? "bg-white font-medium text-zinc-900 shadow-sm ring-1 ring-zinc-200 dark:bg-zinc-800 dark:text-zinc-50 dark:ring-zinc-700"
          : "text-zinc-600 hover:bg-zinc-100 dark:text-zinc-400 dark:hover:bg-zinc-800/60"
      }`}
    >
      <Icon size={16} />
      {t(entry.labelKey)}
    </button>
  );
}

function Heading({ children }: { children: string }) {
  return (
    <div className="px-3 pb-1.5 pt-3 text-[10px] font-semibold uppercase tracking-widest text-zinc-400">
      {children}
    </div>
  );
}

export function Sidebar({
  tool,
  onTool,
  onSettings,
}: {
  tool: ToolId;
  onTool: (tool: ToolId) => void;
  onSettings: () => void;
}) {
  const { t } = useI18n();
  return (
    <aside className="flex w-56 shrink-0 flex-col border-r border-zinc-200 bg-zinc-50/60 dark:border-zinc-800 dark:bg-zinc-900/40">
      <div className="flex-1 overflow-y-auto px-2 pb-2">
        <Heading>{t("tools")}</Heading>
        {toolList.map((entry) => (
          <ToolButton key={entry.id} entry={entry} active={tool === entry.id} onClick={() => onTool(entry.id)} />
        ))}
        <div className="mx-3 my-2 h-px bg-zinc-200 dark:bg-zinc-800" />
        <Heading>{t("share")}</Heading>
        {shareList.map((entry) => (
          <ToolButton key={entry.id} entry={entry} active={tool === entry.id} onClick={() => onTool(entry.id)} />
        ))}
      </div>
      <div className="border-t border-zinc-200 p-2 dark:border-zinc-800">
        <button
          type="button"
          onClick={onSettings}
          className="flex w-full items-center gap-2.5 rounded-lg px-3 py-2 text-left text-sm text-zinc-600 transition-colors hover:bg-zinc-100 dark:text-zinc-400 dark:hover:bg-zinc-800/60"
        >
          <Settings size={16} />
          {t("settingsTab")}
        </button>
      </div>
    </aside>
  );
}
