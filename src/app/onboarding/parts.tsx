import type { CSSProperties, ReactNode } from "react";

/** Fades the child in upwards, `delay` seconds late, over `duration` seconds. */
export function FadeUp({ delay, duration, className, children }: { delay: number; duration: number; className?: string; children: ReactNode }) {
  const style: CSSProperties = { animation: `fadeInUp ${duration}s ease-out ${delay}s both` };
  return (
    <div className={className} style={style}>
      {children}
    </div>
  );
}

export function StepColumn({ children }: { children: ReactNode }) {
  return <div className="relative flex min-h-screen flex-col items-center justify-center p-8 text-center">{children}</div>;
}

const base = "rounded-lg px-5 py-2 text-sm font-medium transition active:scale-95";

export function ForwardButton({ onClick, children }: { onClick: () => void; children: ReactNode }) {
  return (
    <button type="button" onClick={onClick} className={`${base} bg-zinc-900 text-white hover:bg-zinc-800 dark:bg-zinc-100 dark:text-zinc-900 dark:hover:bg-white`}>
      {children}
    </button>
  );
}

export function OutlinedButton({ onClick, children }: { onClick: () => void; children: ReactNode }) {
  return (
    <button type="button" onClick={onClick} className={`${base} border border-zinc-300 hover:bg-zinc-100 dark:border-zinc-700 dark:hover:bg-zinc-900`}>
      {children}
    </button>
  );
}
