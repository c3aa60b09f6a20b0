import { useEffect, type ReactNode } from "react";
import { createPortal } from "react-dom";

export interface MenuEntry {
  label: string;
  onSelect: () => void;
  danger?: boolean;
}

/**
 * A small floating menu at the pointer. Any click or scroll anywhere closes it, and Escape too
 * when `closeOnEscape` is set. It is placed on the body so that the pointer position holds even
 * inside a view that slid in (a transform would make the view the frame of fixed positions).
 */
export function ContextMenu({
  x,
  y,
  entries,
  minWidth,
  closeOnEscape,
  onClose,
}: {
  x: number;
  y: number;
  entries: MenuEntry[];
  minWidth: number;
  closeOnEscape: boolean;
  onClose: () => void;
}): ReactNode {
  useEffect(() => {
    const close = () => onClose();
    const key = (event: KeyboardEvent) => {
      if (closeOnEscape && event.key === "Escape") onClose();
    };
    // Installed after the opening click has finished travelling.
    const timer = setTimeout(() => {
      window.addEventListener("click", close);
      window.addEventListener("contextmenu", close);
    }, 0);
    window.addEventListener("scroll", close, true);
    window.addEventListener("wheel", close, true);
    window.addEventListener("keydown", key);
    return () => {
      clearTimeout(timer);
      window.removeEventListener("click", close);
      window.removeEventListener("contextmenu", close);
      window.removeEventListener("scroll", close, true);
      window.removeEventListener("wheel", close, true);
      window.removeEventListener("keydown", key);
    };
  }, [onClose, closeOnEscape]);

  return createPortal(
    <div
      role="menu"
      className="fixed z-50 animate-[fadeIn_0.1s_ease-out_both] rounded-lg border border-zinc-200 bg-white py-1 text-[13px] shadow-lg dark:border-zinc-800 dark:bg-zinc-900"
      style={{ left: x, top: y, minWidth }}
      onClick={(event) => event.stopPropagation()}
    >
      {entries.map((entry) => (
        <button
          key={entry.label}
          type="button"
          role="menuitem"
          className={`block w-full px-3 py-1.5 text-left hover:bg-zinc-100 dark:hover:bg-zinc-800 ${entry.danger ? "text-red-600 dark:text-red-400" : ""}`}
          onClick={() => {
            entry.onSelect();
            onClose();
          }}
        >
          {entry.label}
        </button>
      ))}
    </div>,
    document.body,
  );
}
