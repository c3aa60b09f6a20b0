import { useI18n } from "../lib/i18n";
import { saveAllPrefix, type GalleryViewId } from "../lib/gallery";
import type { CaptureItem, EditItem, MockItem } from "../lib/storage";
import { CaptureGallery } from "./capture-gallery";

/** What a gallery view asks the editor for: a delete by id, save all, a PDF of the shown items. */
export interface GalleryViewActions {
  onDelete: (id: string) => void;
  onSaveAll: () => void;
  onExportPdf: (items: { dataUrl: string }[], title: string) => void;
}

export type GalleryViewProps = GalleryViewActions &
  (
    | { view: "capturas"; items: CaptureItem[]; onEdit: (item: CaptureItem) => void }
    | { view: "editadas"; items: EditItem[]; onEdit: (item: EditItem) => void }
    | { view: "mocks"; items: MockItem[]; onEdit: (item: MockItem) => void }
  );

/** One of the editor's three gallery views: its list and texts around `CaptureGallery`. */
export function GalleryView(props: GalleryViewProps) {
  const { t } = useI18n();
  const { view } = props;
  const prefix = saveAllPrefix[view];
  const texts: Record<GalleryViewId, { label: string; empty: string; sub: string }> = {
    capturas: { label: t("captures"), empty: t("noCaptures"), sub: t("shortcutHint") },
    editadas: { label: t("edited"), empty: t("noEdits"), sub: t("shortcutHint") },
    mocks: { label: t("mocks"), empty: t("noMocks"), sub: t("noMocksSubtext") },
  };
  const common = {
    exportLabel: texts[view].label,
    emptyMessage: texts[view].empty,
    emptySubtext: texts[view].sub,
    editLabel: t("edit"),
    onDelete: props.onDelete,
    showSaveAll: prefix !== null,
    onSaveAll: props.onSaveAll,
    onExportPdf: props.onExportPdf,
  };
  // Each view keeps its own filter: a new key starts a fresh gallery.
  switch (props.view) {
    case "capturas":
      return <CaptureGallery key="capturas" {...common} items={props.items} onEdit={props.onEdit} />;
    case "editadas":
      return <CaptureGallery key="editadas" {...common} items={props.items} onEdit={props.onEdit} />;
    case "mocks":
      return <CaptureGallery key="mocks" {...common} items={props.items} onEdit={props.onEdit} />;
  }
}
