import type { ReactNode } from "react";
import { createPortal } from "react-dom";

/**
 * The frame both shortcut dialogs share: a dimmed, blurred layer above everything and a card. It
 * is placed on the body, since a view that slides in (a transform) would otherwise hold the fixed
 * layer inside itself.
 */
export function ShortcutModalCard({ title, description, icon, children }: { title: string; description: string; icon?: ReactNode; children: ReactNode }) {
  return createPortal(
    <div className="fixed inset-0 z-[100] flex items-center justify-center bg-black/30 px-4 backdrop-blur-sm">
      <div
        role="dialog"
        aria-modal="true"
        aria-label={title}
        className="w-full max-w-sm animate-fade-in-up rounded-xl border border-zinc-200 bg-white p-5 shadow-xl [animation-duration:0.25s] dark:border-zinc-800 dark:bg-zinc-950"
      >
        {icon && <div className="mx-auto mb-3 flex size-10 items-center justify-center rounded-lg bg-accent/15 text-accent">{icon}</div>}
        <h2 className="text-center text-base font-semibold">{title}</h2>
        <p className="mt-1 text-center text-xs text-zinc-500 dark:text-zinc-400">{description}</p>
        {children}
      </div>
    </div>,
    document.body,
  );
}

/** The dashed field that shows the keys: grey while waiting, accent once there is a result. */
export function KeyField({ text, done, pulsing, busy }: { text: string; done: boolean; pulsing: boolean; busy?: boolean }) {
  const look = done
    ? "border-accent bg-accent/10 text-accent"
    : busy
      ? "border-zinc-400 text-zinc-500 dark:border-zinc-500"
      : "border-zinc-300 text-zinc-400 dark:border-zinc-700";
  return (
    <div
      data-testid="key-field"
      className={`mt-4 flex h-12 items-center justify-center rounded-lg border-2 border-dashed font-mono text-sm ${look} ${pulsing ? "animate-[pulse_1.5s_ease-in-out_infinite]" : ""}`}
    >
      {text}
    </div>
  );
}
