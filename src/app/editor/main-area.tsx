import { Download, ImageIcon } from "lucide-react";
import type { DragEvent, MouseEvent, ReactNode } from "react";
import { takeDroppedPicture } from "../lib/desktop";
import { useI18n } from "../lib/i18n";
import { pictureDataUrl } from "./picture-intake";

export type MainContent = "capturing" | "preview" | "empty";

/** The first dropped file, when it is an image. */
export function droppedImage(event: Pick<DragEvent, "dataTransfer">): File | null {
  const file = event.dataTransfer?.files?.[0];
  return file && file.type.startsWith("image/") ? file : null;
}

/** True when the drop names files by URI only (a drop from another program). */
export function droppedFileUris(event: Pick<DragEvent, "dataTransfer">): boolean {
  const data = event.dataTransfer;
  return !!data && data.files.length === 0 && Array.from(data.types).includes("text/uri-list");
}

/** The editor view's main area: drop target and right-click surface around the preview. */
export function MainArea({
  content,
  dragOver,
  hasImage,
  onDragOver,
  onImage,
  onContextMenu,
  preview,
}: {
  content: MainContent;
  dragOver: boolean;
  hasImage: boolean;
  onDragOver: (over: boolean) => void;
  onImage: (dataUrl: string) => void;
  onContextMenu: (x: number, y: number) => void;
  preview: ReactNode;
}) {
  const { t } = useI18n();
  const contextMenu = (e: MouseEvent) => {
    if (!hasImage) return;
    e.preventDefault();
    onContextMenu(e.clientX, e.clientY);
  };
  const drop = (e: DragEvent) => {
    e.preventDefault();
    onDragOver(false);
    const file = droppedImage(e);
    if (file) {
      void pictureDataUrl(file).then((url) => url && onImage(url));
    } else if (droppedFileUris(e)) {
      void takeDroppedPicture()
        .then((picture) => (picture ? pictureDataUrl(picture) : ""))
        .then((url) => url && onImage(url));
    }
  };
  const dragInside = (e: DragEvent) => {
    e.preventDefault();
    onDragOver(true);
  };
  return (
    <div
      className="relative flex min-w-0 flex-1 items-center justify-center overflow-hidden bg-zinc-50 dark:bg-zinc-900/50"
      data-testid="main-area"
      onContextMenu={contextMenu}
      // Both cancelled: the web view decides whether a drop is taken from the last of them, and a
      // drop that comes right as the pointer crosses in follows a dragenter with no dragover.
      onDragEnter={dragInside}
      onDragOver={dragInside}
      onDragLeave={(e) => {
        e.preventDefault();
        onDragOver(false);
      }}
      onDrop={drop}
    >
      {content === "capturing" ? (
        <div className="flex flex-col items-center gap-3" style={{ animation: "fadeIn 0.2s ease-out" }}>
          <div
            className="h-8 w-8 rounded-full border-2 border-zinc-200 border-t-accent dark:border-zinc-700"
            style={{ animation: "spin 1s linear infinite" }}
          />
          <p className="text-sm text-zinc-500">{t("capturing")}</p>
        </div>
      ) : content === "preview" ? (
        <div className="absolute inset-0" data-testid="preview-wrapper">
          {preview}
        </div>
      ) : (
        <div
          className="flex flex-col items-center gap-3 text-center"
          style={{ animation: "fadeIn 0.3s ease-out" }}
          data-testid="empty-state"
        >
          <div className="flex h-16 w-16 items-center justify-center rounded-2xl bg-zinc-100 text-zinc-400 dark:bg-zinc-800">
            <ImageIcon size={28} />
          </div>
          <p className="text-sm font-medium text-zinc-700 dark:text-zinc-200">{t("noCaptures")}</p>
          <p className="max-w-xs text-xs text-zinc-500">{t("shortcutOrDropImage")}</p>
        </div>
      )}
      {dragOver ? (
        <div
          className="pointer-events-none absolute inset-0 flex items-center justify-center border-2 border-dashed border-accent bg-accent/10 backdrop-blur-[1px]"
          data-testid="drop-overlay"
        >
          <div className="flex flex-col items-center gap-1 rounded-xl bg-white px-5 py-4 shadow-lg dark:bg-zinc-900">
            <Download size={20} className="text-accent" />
            <p className="text-sm font-medium">{t("dragAndDrop")}</p>
            <p className="text-xs text-zinc-500">{t("supports")}</p>
          </div>
        </div>
      ) : null}
    </div>
  );
}
