import { useEffect, useRef, type ReactNode } from "react";
import { useI18n } from "../../lib/i18n";

function DialogFrame({ title, children }: { title: string; children: ReactNode }) {
  return (
    <div className="fixed inset-0 z-50 flex items-center justify-center bg-black/30 backdrop-blur-sm">
      <div
        role="dialog"
        aria-modal="true"
        aria-label={title}
        className="w-full max-w-sm animate-fade-in-up rounded-xl border border-zinc-200 bg-white p-5 shadow-xl [animation-duration:0.15s] dark:border-zinc-800 dark:bg-zinc-950"
      >
        <h2 className="text-sm font-semibold">{title}</h2>
        {children}
      </div>
    </div>
  );
}

function NameField({ value, onChange, placeholder }: { value: string; onChange: (v: string) => void; placeholder?: string }) {
  const ref = useRef<HTMLInputElement>(null);
  useEffect(() => ref.current?.focus(), []);
  return (
    <input
      ref={ref}
      type="text"
      value={value}
      placeholder={placeholder}
      onChange={(event) => onChange(event.target.value)}
      className="mt-2 w-full rounded-lg border border-zinc-300 bg-transparent px-3 py-2 text-sm outline-none focus:border-accent dark:border-zinc-700"
    />
  );
}

function Buttons({ onCancel, onSave }: { onCancel: () => void; onSave: () => void }) {
  const { t } = useI18n();
  return (
    <div className="mt-4 flex justify-end gap-2">
      <button type="button" onClick={onCancel} className="rounded-lg border border-zinc-300 px-3 py-1.5 text-xs font-medium hover:bg-zinc-100 dark:border-zinc-700 dark:hover:bg-zinc-800">
        {t("cancel")}
      </button>
      <button type="button" onClick={onSave} className="rounded-lg bg-accent px-3 py-1.5 text-xs font-medium text-white hover:opacity-90">
        {t("save")}
      </button>
    </div>
  );
}

/**
 * Saving the current edit as a template. The field's text is the editor's, so a cancelled name is
 * still there at the next opening; the keyboard does nothing beyond typing.
 */
export function SaveTemplateDialog({ name, onNameChange, onCancel, onSave }: { name: string; onNameChange: (v: string) => void; onCancel: () => void; onSave: () => void }) {
  const { t } = useI18n();
  return (
    <DialogFrame title={t("saveAsTemplate")}>
      <p className="mt-3 text-xs text-zinc-500 dark:text-zinc-400">{t("templateName")}</p>
      <NameField value={name} onChange={onNameChange} placeholder={t("templateNamePlaceholder")} />
      <Buttons onCancel={onCancel} onSave={onSave} />
    </DialogFrame>
  );
}

export function RenameTemplateDialog({ name, onNameChange, onCancel, onSave }: { name: string; onNameChange: (v: string) => void; onCancel: () => void; onSave: () => void }) {
  const { t } = useI18n();
  return (
    <DialogFrame title={t("renameTemplate")}>
      <NameField value={name} onChange={onNameChange} />
      <Buttons onCancel={onCancel} onSave={onSave} />
    </DialogFrame>
  );
}
