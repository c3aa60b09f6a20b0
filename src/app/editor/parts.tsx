// The components the editor places but other parts of the page provide: the preview and the
// side panels, the galleries, the settings view, the crop dialog. Each slot below is where one
// of them renders.

import type { CaptureItem, EditItem, MockItem } from "../lib/storage";
import { GalleryView, type GalleryViewActions } from "../galleries/gallery-view";
import type { GalleryEdit } from "../lib/editor";

export { PropertiesPanel, MockupPanel } from "./panels";
export { CanvasPreview } from "./preview";

export { CodeSnippetPanel } from "./panels/code-snippet-panel";
export { WordPanel } from "./panels/word-panel";

export interface GallerySlotProps extends GalleryViewActions {
  view: "capturas" | "editadas" | "mocks";
  items: CaptureItem[] | EditItem[] | MockItem[];
  onEdit: (edit: GalleryEdit) => void;
}

export function GallerySlot({ view, items, onEdit, ...actions }: GallerySlotProps) {
  switch (view) {
    case "capturas":
      return <GalleryView view={view} items={items as CaptureItem[]} onEdit={(item) => onEdit({ gallery: view, item })} {...actions} />;
    case "editadas":
      return <GalleryView view={view} items={items as EditItem[]} onEdit={(item) => onEdit({ gallery: view, item })} {...actions} />;
    case "mocks":
      return <GalleryView view={view} items={items as MockItem[]} onEdit={(item) => onEdit({ gallery: view, item })} {...actions} />;
  }
}

export { SettingsPanel as SettingsSlot } from "../settings/settings-panel";
export { TemplatesPanel } from "./panels/templates-panel";

export { CropModal as CropSlot } from "./panels/crop-modal";
