import { ImageIcon } from "lucide-react";
import { useCallback, useMemo, useState, type CSSProperties, type KeyboardEvent, type MouseEvent } from "react";
import { useI18n } from "../lib/i18n";
import { dateFilterIds, exportItemsToPdf, filterByDate, filterCounter, tileDate, tileLabel, type DateFilterId } from "../lib/gallery";
import { ContextMenu } from "./context-menu";
import { tilePicturePool } from "./tile-picture-pool";
import { useTileThumbnails } from "./use-tile-thumbnails";

export interface GalleryItem {
  id: string;
  dataUrl: string;
  previewUrl?: string;
  timestamp: number;
}

export interface CaptureGalleryProps<T extends GalleryItem> {
  items: T[];
  onDelete: (id: string) => void;
  onEdit?: (item: T) => void;
  editLabel?: string;
  emptyMessage?: string;
  emptySubtext?: string;
  showSaveAll?: boolean;
  onSaveAll?: () => void;
  exportLabel?: string;
  /** Makes the PDF of the shown items; without it the gallery makes it itself. */
  onExportPdf?: (items: T[], title: string) => void;
}

// Each tile sits in a box the engine skips while it is out of view: a tile below the fold then has no
// composited layer of its own during its entrance, and the frames of the entrance are drawn with the
// visible tiles' layers only (drawing the hidden ones too made every frame two to three times as
// costly). Such a box clips what it holds, so it reaches beyond the tile: far enough that the lift,
// shadow and focus ring on hover are not cut, and below only by the gap between rows (which is also
// the scrolled area's bottom padding), so the grid scrolls no further than before. It takes no
// pointer events of its own.
const tileRoom = { side: 24, below: 16 };
const tileBoxStyle: CSSProperties = {
  contentVisibility: "auto",
  containIntrinsicSize: "auto 220px",
  margin: `-${tileRoom.side}px -${tileRoom.side}px -${tileRoom.below}px`,
  padding: `${tileRoom.side}px ${tileRoom.side}px ${tileRoom.below}px`,
};

/** One tile: its picture, and the date and dot shown on hover; it enters 40 ms after the one before. */
function Tile({
  picture,
  label,
  date,
  index,
  onKeyDown,
  onContextMenu,
}: {
  picture: string;
  label: string;
  date: string;
  index: number;
  onKeyDown: (event: KeyboardEvent) => void;
  onContextMenu: (event: MouseEvent) => void;
}) {
  // The picture (about twice the tile's size, decoded at that size rather than at 1920 px) is the
  // tile's first child: an element made before the gallery opened, moved in and out whole.
  const placePicture = useCallback(
    (tile: HTMLDivElement | null) => {
      if (!tile) return;
      const img = tilePicturePool().take(picture);
      tile.prepend(img);
      return () => img.remove();
    },
    [picture],
  );
  return (
    <div
      ref={placePicture}
      role="button"
      tabIndex={0}
      aria-label={label}
      onKeyDown={onKeyDown}
      onContextMenu={onContextMenu}
      className="group pointer-events-auto relative aspect-[4/3] animate-scale-in overflow-hidden rounded-xl border border-zinc-200 bg-zinc-100 transition duration-200 outline-none hover:-translate-y-0.5 hover:shadow-lg focus-visible:ring-2 focus-visible:ring-accent dark:border-zinc-800 dark:bg-zinc-900"
      style={{ animationDelay: `${index * 0.04}s` }}
    >
      <div className="pointer-events-none absolute inset-0 bg-black/0 transition-colors group-hover:bg-black/10" />
      <span className="pointer-events-none absolute top-2 right-2 size-2 rounded-full bg-accent opacity-0 transition-opacity group-hover:opacity-100" />
      <span className="pointer-events-none absolute inset-x-0 bottom-0 bg-gradient-to-t from-black/60 to-transparent px-2 pt-4 pb-1.5 text-[11px] text-white opacity-0 transition-opacity group-hover:opacity-100">
        {date}
      </span>
    </div>
  );
}

/** One saved list as a grid of tiles, with date filters, a context menu, save all and PDF export. */
export function CaptureGallery<T extends GalleryItem>({
  items,
  onDelete,
  onEdit,
  editLabel,
  emptyMessage,
  emptySubtext,
  showSaveAll,
  onSaveAll,
  exportLabel,
  onExportPdf,
}: CaptureGalleryProps<T>) {
  const { t, lang } = useI18n();
  const [filter, setFilter] = useState<DateFilterId>("all");
  const [menu, setMenu] = useState<{ x: number; y: number; item: T } | null>(null);
  // Now is taken again whenever the list or the filter changes.
  const shown = useMemo(() => filterByDate(items, filter, Date.now()), [items, filter]);
  const closeMenu = useCallback(() => setMenu(null), []);
  const tilePicture = useTileThumbnails(items);

  if (items.length === 0) {
    return (
      <div className="flex h-full flex-col items-center justify-center gap-2 text-center text-zinc-500 dark:text-zinc-400">
        <ImageIcon aria-hidden className="size-10 opacity-60" strokeWidth={1.5} />
        <p className="text-sm font-medium">{emptyMessage ?? t("noItems")}</p>
        {emptySubtext && <p className="max-w-xs text-xs opacity-80">{emptySubtext}</p>}
      </div>
    );
  }

  const onTileKey = (event: KeyboardEvent, item: T) => {
    if (event.key === "Enter") onEdit?.(item);
    else if (event.key === "Delete") onDelete(item.id);
  };
  const onTileMenu = (event: MouseEvent, item: T) => {
    event.preventDefault();
    setMenu({ x: event.clientX, y: event.clientY, item });
  };

  return (
    <div className="flex h-full flex-col">
      <div className="flex items-center gap-2 px-6 pt-5 pb-3">
        {dateFilterIds.map((id) => (
          <button
            key={id}
            type="button"
            aria-pressed={filter === id}
            onClick={() => setFilter(id)}
            className={`rounded-full px-3 py-1 text-xs font-medium transition-colors ${
              filter === id
                ? "bg-accent text-white"
                : "bg-zinc-100 text-zinc-600 hover:bg-zinc-200 dark:bg-zinc-800 dark:text-zinc-300 dark:hover:bg-zinc-700"
            }`}
          >
            {t(id)}
          </button>
        ))}
        <span data-testid="gallery-counter" className="ml-auto text-xs text-zinc-500 tabular-nums dark:text-zinc-400">
          {filterCounter(shown.length, items.length)}
        </span>
      </div>
      <div className="min-h-0 flex-1 overflow-y-auto px-6 pb-4">
        {shown.length === 0 ? (
          <p className="py-16 text-center text-sm text-zinc-500 dark:text-zinc-400">{t("noResultsFilter")}</p>
        ) : (
          <div className="grid grid-cols-2 gap-4 min-[640px]:grid-cols-3 min-[1024px]:grid-cols-4" data-testid="gallery-grid">
            {shown.map((item, index) => (
              <div key={item.id} className="pointer-events-none" style={tileBoxStyle}>
                <Tile
                  picture={tilePicture(item)}
                  label={tileLabel(item.timestamp)}
                  date={tileDate(item.timestamp, lang)}
                  index={index}
                  onKeyDown={(event) => onTileKey(event, item)}
                  onContextMenu={(event) => onTileMenu(event, item)}
                />
              </div>
            ))}
          </div>
        )}
      </div>
      <div className="flex items-center justify-end gap-2 border-t border-zinc-200 px-6 py-3 dark:border-zinc-800">
        {showSaveAll && (
          <button
            type="button"
            onClick={() => onSaveAll?.()}
            className="rounded-lg border border-zinc-300 px-3 py-1.5 text-xs font-medium hover:bg-zinc-100 dark:border-zinc-700 dark:hover:bg-zinc-800"
          >
            {t("save")}
          </button>
        )}
        <button
          type="button"
          onClick={() => {
            const title = exportLabel ?? t("captures");
            if (onExportPdf) onExportPdf(shown, title);
            else void exportItemsToPdf(shown, title).catch(() => false);
          }}
          className="rounded-lg bg-accent px-3 py-1.5 text-xs font-medium text-white hover:opacity-90"
        >
          {t("exportPdf")}
        </button>
      </div>
      {menu && (
        <ContextMenu
          x={menu.x}
          y={menu.y}
          minWidth={140}
          closeOnEscape
          onClose={closeMenu}
          entries={[
            ...(onEdit ? [{ label: editLabel ?? t("edit"), onSelect: () => onEdit(menu.item) }] : []),
            { label: t("delete"), danger: true, onSelect: () => onDelete(menu.item.id) },
          ]}
        />
      )}
    </div>
  );
}
