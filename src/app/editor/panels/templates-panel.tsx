import { Paintbrush, Save } from "lucide-react";
import { useCallback, useState } from "react";
import { ContextMenu } from "../../galleries/context-menu";
import { useI18n } from "../../lib/i18n";
import type { TemplateItem } from "../../lib/storage";

export interface TemplatesPanelProps {
  items: TemplateItem[];
  onSave: () => void;
  onApply: (template: TemplateItem) => void;
  onDelete: (id: string) => void;
  onRename: (template: TemplateItem) => void;
  activeName: string | null;
}

/** The side panel of the templates tool: one card per template, newest first. */
export function TemplatesPanel({ items, onSave, onApply, onDelete, onRename, activeName }: TemplatesPanelProps) {
  const { t } = useI18n();
  const [menu, setMenu] = useState<{ x: number; y: number; item: TemplateItem } | null>(null);
  const closeMenu = useCallback(() => setMenu(null), []);
  return (
    <aside className="flex h-full w-64 shrink-0 flex-col border-l border-zinc-200 bg-white dark:border-zinc-800 dark:bg-zinc-950">
      <div className="flex items-center justify-between px-4 pt-4 pb-3">
        <h2 className="text-sm font-semibold">{t("templates")}</h2>
        <button
          type="button"
          title={t("saveAsTemplate")}
          onClick={onSave}
          className="flex items-center gap-1 rounded-md border border-zinc-200 px-2 py-1 text-[11px] font-medium hover:bg-zinc-100 dark:border-zinc-700 dark:hover:bg-zinc-800"
        >
          <Save aria-hidden className="size-3" />
          {t("saveEdit")}
        </button>
      </div>
      <div className="min-h-0 flex-1 overflow-y-auto px-4 pb-4">
        {items.length === 0 ? (
          <div className="flex flex-col items-center gap-2 pt-16 text-center text-zinc-500 dark:text-zinc-400">
            <Paintbrush aria-hidden className="size-8 opacity-60" strokeWidth={1.5} />
            <p className="text-sm font-medium">{t("noTemplates")}</p>
            <p className="text-xs opacity-80">{t("noTemplatesSubtext")}</p>
          </div>
        ) : (
          <ul className="flex flex-col gap-3">
            {items.map((item) => (
              <li key={item.id}>
                <button
                  type="button"
                  data-active={item.name === activeName || undefined}
                  onClick={() => onApply(item)}
                  onContextMenu={(event) => {
                    event.preventDefault();
                    setMenu({ x: event.clientX, y: event.clientY, item });
                  }}
                  className={`w-full overflow-hidden rounded-xl border bg-zinc-50 text-left transition hover:shadow-md dark:bg-zinc-900 ${
                    item.name === activeName ? "border-accent ring-2 ring-accent" : "border-zinc-200 dark:border-zinc-800"
                  }`}
                >
                  <div className="aspect-[4/3] bg-zinc-100 dark:bg-zinc-800">
                    <img src={item.previewUrl} alt={item.name} draggable={false} className="size-full object-contain" />
                  </div>
                  <p className="truncate px-2.5 py-2 text-xs font-medium">{item.name}</p>
                </button>
              </li>
            ))}
          </ul>
        )}
      </div>
      {menu && (
        <ContextMenu
          x={menu.x}
          y={menu.y}
          minWidth={150}
          closeOnEscape={false}
          onClose={closeMenu}
          entries={[
            { label: t("applyTemplate"), onSelect: () => onApply(menu.item) },
            { label: t("renameTemplate"), onSelect: () => onRename(menu.item) },
            { label: t("delete"), danger: true, onSelect: () => onDelete(menu.item.id) },
          ]}
        />
      )}
    </aside>
  );
}
