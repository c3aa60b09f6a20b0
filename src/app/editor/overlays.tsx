import { Bookmark } from "lucide-react";
import { useEffect } from "react";
import type { Point, Toast } from "../lib/editor";
import { useI18n } from "../lib/i18n";

export function ToastView({ toast }: { toast: Toast }) {
  const { t } = useI18n();
  const text = toast.extra ? `${t(toast.key)} ${toast.extra}` : t(toast.key);
  return (
    <div
      role="status"
      data-testid="toast"
      className="pointer-events-none fixed bottom-6 left-1/2 z-[60] -translate-x-1/2 rounded-full bg-zinc-900 px-4 py-2 text-xs font-medium text-white shadow-lg dark:bg-zinc-100 dark:text-zinc-900"
      style={{ animation: "fadeInUp 0.2s ease-out" }}
    >
      {text}
    </div>
  );
}

/** The right-click menu: one entry; any click in the window closes it, its own included. */
export function ContextMenu({
  at,
  mock,
  onClose,
  onSave,
}: {
  at: Point;
  mock: boolean;
  onClose: () => void;
  onSave: () => void;
}) {
  const { t } = useI18n();
  useEffect(() => {
    const close = () => onClose();
    window.addEventListener("click", close);
    return () => window.removeEventListener("click", close);
  }, [onClose]);
  return (
    <div
      role="menu"
      data-testid="context-menu"
      className="fixed z-[70] min-w-40 rounded-lg border border-zinc-200 bg-white p-1 shadow-xl dark:border-zinc-800 dark:bg-zinc-900"
      style={{ left: at.x, top: at.y, animation: "fadeIn 0.1s ease-out" }}
    >
      <button
        type="button"
        role="menuitem"
        onClick={onSave}
        className="flex w-full items-center gap-2 rounded-md px-2.5 py-1.5 text-left text-xs text-zinc-700 hover:bg-zinc-100 dark:text-zinc-200 dark:hover:bg-zinc-800"
      >
        <Bookmark size={14} />
        {mock ? t("saveMock") : t("saveToEdited")}
      </button>
    </div>
  );
}
