// The components the editor places but other parts of the page provide: the preview and the
// side panels, the galleries, the settings view, the crop dialog. Each slot below is where one
// of them renders; a slot whose component is not there yet renders an empty, labelled area.

import type { Ref } from "react";
import type { EditParams } from "../lib/edit/params";
import type { CaptureItem, EditItem, MockItem } from "../lib/storage";
import { GalleryView } from "../galleries/gallery-view";
import type { GalleryEdit } from "../lib/editor";

export interface PreviewProps extends EditParams {
  image: string;
  onCanvasBgChange: (canvasBg: EditParams["canvasBg"]) => void;
  onClose: () => void;
  contentRef?: Ref<HTMLDivElement>;
  dark: boolean;
}

/** Until the live preview is wired in: the picture itself, with the clearing button. */
export function CanvasPreview({ image, onClose, contentRef }: PreviewProps) {
  return (
    <div className="flex h-full w-full items-center justify-center p-8">
      <div ref={contentRef} className="relative">
        <img src={image} alt="" className="max-h-[70vh] max-w-full rounded-xl shadow-xl" />
        <button
          type="button"
          aria-label="close"
          onClick={onClose}
          className="absolute -right-3 -top-3 h-6 w-6 rounded-full bg-zinc-900 text-xs text-white"
        >
          ×
        </button>
      </div>
    </div>
  );
}

function EmptySlot({ name }: { name: string }) {
  return <div data-slot={name} className="h-full w-full" />;
}

export type PropertiesPanelProps = {
  fileName: string;
  onFileNameChange: (fileName: string) => void;
  onReset: () => void;
} & Record<string, unknown>;

export function PropertiesPanel(_props: PropertiesPanelProps) {
  return <EmptySlot name="properties" />;
}

export function MockupPanel(_props: {
  mockupDevice: EditParams["mockupDevice"];
  onMockupDeviceChange: (device: EditParams["mockupDevice"]) => void;
  mockupColor: EditParams["mockupColor"];
  onMockupColorChange: (color: EditParams["mockupColor"]) => void;
}) {
  return <EmptySlot name="mockup" />;
}


export function CodeSnippetPanel(_props: { image: string }) {
  return <EmptySlot name="codesnippet" />;
}

export function WordPanel(_props: { image: string; onCapturePreview: () => Promise<string | null> }) {
  return <EmptySlot name="word" />;
}

export interface GallerySlotProps {
  view: "capturas" | "editadas" | "mocks";
  items: CaptureItem[] | EditItem[] | MockItem[];
  onEdit: (edit: GalleryEdit) => void;
  onListChanged: () => void;
}

export function GallerySlot({ view, items, onEdit, onListChanged }: GallerySlotProps) {
  switch (view) {
    case "capturas":
      return <GalleryView view={view} items={items as CaptureItem[]} onEdit={(item) => onEdit({ gallery: view, item })} onListChanged={onListChanged} />;
    case "editadas":
      return <GalleryView view={view} items={items as EditItem[]} onEdit={(item) => onEdit({ gallery: view, item })} onListChanged={onListChanged} />;
    case "mocks":
      return <GalleryView view={view} items={items as MockItem[]} onEdit={(item) => onEdit({ gallery: view, item })} onListChanged={onListChanged} />;
  }
}

export { SettingsPanel as SettingsSlot } from "../settings/settings-panel";
export { TemplatesPanel } from "./panels/templates-panel";

/** The crop dialog's place; until it is wired in, it closes at once (the tool becomes "canvas"). */
export function CropSlot(_props: { image: string; onCrop: (dataUrl: string) => void; onClose: () => void }) {
  return null;
}
