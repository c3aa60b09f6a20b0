import type { ReactNode } from "react";

/**
 * A modal layer over the whole window with a centred card. It never closes on a click outside
 * or a key: only the dialog's own buttons close it.
 */
export function DialogFrame({
  title,
  text,
  children,
  compact = false,
  testId,
}: {
  title: string;
  text?: string;
  children?: ReactNode;
  /** Less inner padding (the remove-mockup question). */
  compact?: boolean;
  testId?: string;
}) {
  return (
    <div
      className="fixed inset-0 z-50 flex items-center justify-center bg-black/20 backdrop-blur-[2px]"
      role="dialog"
      aria-modal="true"
      aria-label={title}
      data-testid={testId}
    >
      <div
        className={`mx-4 w-full max-w-[320px] rounded-xl border border-zinc-200 bg-white shadow-xl dark:border-zinc-800 dark:bg-zinc-950 ${compact ? "p-4" : "p-5"}`}
        style={{ animation: "fadeInUp 0.15s ease-out" }}
      >
        <h2 className="text-sm font-semibold text-zinc-900 dark:text-zinc-100">{title}</h2>
        {text ? <p className="mt-1 text-xs text-zinc-500 dark:text-zinc-400">{text}</p> : null}
        {children}
      </div>
    </div>
  );
}

type Look = "accent" | "outline" | "plain" | "dark";

const looks: Record<Look, string> = {
  accent: "bg-accent text-white hover:bg-accent/90",
  outline:
    "border border-zinc-200 text-zinc-700 hover:bg-zinc-100 dark:border-zinc-700 dark:text-zinc-200 dark:hover:bg-zinc-800",
  plain: "text-zinc-500 hover:text-zinc-800 dark:text-zinc-400 dark:hover:text-zinc-100",
  dark: "bg-zinc-900 text-white hover:bg-zinc-800 dark:bg-zinc-100 dark:text-zinc-900 dark:hover:bg-white",
};

export function DialogButton({
  look,
  onClick,
  children,
  disabled,
  full = false,
}: {
  look: Look;
  onClick: () => void;
  children: ReactNode;
  disabled?: boolean;
  full?: boolean;
}) {
  return (
    <button
      type="button"
      onClick={onClick}
      disabled={disabled}
      className={`rounded-lg px-3 py-2 text-xs font-medium transition-colors disabled:cursor-not-allowed disabled:opacity-50 ${full ? "w-full" : ""} ${looks[look]}`}
    >
      {children}
    </button>
  );
}

/** Full-width buttons, one under the other (the questions). */
export function StackedButtons({ children }: { children: ReactNode }) {
  return <div className="mt-4 flex flex-col gap-2">{children}</div>;
}

/** A right-aligned row of buttons (the remove-mockup question, the export dialog). */
export function ButtonRow({ children }: { children: ReactNode }) {
  return <div className="mt-4 flex justify-end gap-2">{children}</div>;
}
