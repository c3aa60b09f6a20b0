import { useCallback, useState } from "react";
import type { EditParams } from "../../lib/edit";
import { addTemplate, readList, storageKeys, type TemplateItem } from "../../lib/storage";
import { deleteStoredItem, renameStoredTemplate, templateSaveName } from "../../lib/templates/templates";

export interface TemplatesEditor {
  /** The current edit rendered at scale 1, or null when the render gives nothing. */
  render: () => Promise<string | null>;
  params: () => EditParams;
  applyParams: (params: EditParams) => void;
  /** Shows the saved notice. */
  onSaved: () => void;
}

/** The editor's templates: the list, the applied name and the save and rename dialogs. */
export function useTemplates(editor: TemplatesEditor) {
  const [items, setItems] = useState<TemplateItem[]>(() => readList<TemplateItem>(storageKeys.templates));
  const [activeName, setActiveName] = useState<string | null>(null);
  const [saveOpen, setSaveOpen] = useState(false);
  const [saveName, setSaveName] = useState("");
  const [renaming, setRenaming] = useState<{ id: string; name: string } | null>(null);
  const reload = useCallback(() => setItems(readList<TemplateItem>(storageKeys.templates)), []);

  const save = async () => {
    const preview = await editor.render();
    if (!preview) return;
    await addTemplate(templateSaveName(saveName), preview, editor.params());
    reload();
    setSaveName("");
    setSaveOpen(false);
    editor.onSaved();
  };

  return {
    items,
    activeName,
    reload,
    saveDialog: saveOpen ? { name: saveName, onNameChange: setSaveName, onCancel: () => setSaveOpen(false), onSave: () => void save() } : null,
    renameDialog: renaming
      ? {
          name: renaming.name,
          onNameChange: (name: string) => setRenaming({ ...renaming, name }),
          onCancel: () => setRenaming(null),
          onSave: () => {
            setItems(renameStoredTemplate(renaming.id, renaming.name));
            setRenaming(null);
          },
        }
      : null,
    openSave: () => setSaveOpen(true),
    apply: (template: TemplateItem) => {
      editor.applyParams(template.params);
      setActiveName(template.name);
    },
    remove: (id: string) => {
      deleteStoredItem(storageKeys.templates, id);
      reload();
    },
    openRename: (template: TemplateItem) => setRenaming({ id: template.id, name: template.name }),
  };
}
