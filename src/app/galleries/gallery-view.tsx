import { useI18n } from "../lib/i18n";
import { downloadAll, saveAllFiles, saveAllPrefix, type GalleryViewId } from "../lib/gallery";
import { storageKeys, type CaptureItem, type EditItem, type MockItem } from "../lib/storage";
import { deleteStoredItem } from "../lib/templates/templates";
import { CaptureGallery } from "./capture-gallery";

const listKey = { capturas: storageKeys.captures, editadas: storageKeys.edits, mocks: storageKeys.mocks } as const;

export type GalleryViewProps =
  | { view: "capturas"; items: CaptureItem[]; onEdit: (item: CaptureItem) => void; onListChanged: () => void }
  | { view: "editadas"; items: EditItem[]; onEdit: (item: EditItem) => void; onListChanged: () => void }
  | { view: "mocks"; items: MockItem[]; onEdit: (item: MockItem) => void; onListChanged: () => void };

/** One of the editor's three gallery views: its list, texts, delete and save all around `CaptureGallery`. */
export function GalleryView(props: GalleryViewProps) {
  const { t } = useI18n();
  const { view, items, onListChanged } = props;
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
    onDelete: (id: string) => {
      deleteStoredItem(listKey[view], id);
      onListChanged();
    },
    showSaveAll: prefix !== null,
    onSaveAll: () => {
      if (prefix === null) return;
      void downloadAll(saveAllFiles(items, prefix));
    },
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
