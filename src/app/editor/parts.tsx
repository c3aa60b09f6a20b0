// The components the editor places but other parts of the page provide: the preview and the
// side panels, the galleries, the settings view, the crop dialog. Each slot below is where one
// of them renders; a slot whose component is not there yet renders an empty, labelled area.

import type { CaptureItem, EditItem, MockItem, TemplateItem } from "../lib/storage";
import type { GalleryEdit } from "../lib/editor";

export { PropertiesPanel, MockupPanel } from "./panels";
export { CanvasPreview } from "./preview";

function EmptySlot({ name }: { name: string }) {
  return <div data-slot={name} className="h-full w-full" />;
}

export function TemplatesPanel(_props: { items: TemplateItem[] }) {
  return <EmptySlot name="templates" />;
}

export { CodeSnippetPanel } from "./panels/code-snippet-panel";
export { WordPanel } from "./panels/word-panel";

export interface GallerySlotProps {
  view: "capturas" | "editadas" | "mocks";
  items: CaptureItem[] | EditItem[] | MockItem[];
  onEdit: (edit: GalleryEdit) => void;
}

export function GallerySlot({ view }: GallerySlotProps) {
  return <EmptySlot name={`gallery-${view}`} />;
}

export function SettingsSlot(_props: {
  dark: boolean;
  onToggleDark: () => void;
  shortcut: string;
  onOpenShortcutConfig: () => void;
}) {
  return <EmptySlot name="settings" />;
}

/**
 * The in-app shortcut's recording dialog, shown first in the tree while no shortcut is stored.
 * Its `onConfirm` receives the recorded combination.
 */
export function ShortcutConfigSlot(_props: { onConfirm: (combo: string) => void }) {
  return null;
}

/** The save-as-template dialog's place (opened by the header's "save edit" button). */
export function SaveTemplateSlot(_props: { open: boolean; onClose: () => void }) {
  return null;
}

export { CropModal as CropSlot } from "./panels/crop-modal";
