import type { ReactNode } from "react";

/** The small heading above a group of controls. */
export function SectionLabel({ children }: { children?: ReactNode }) {
  return <div className="mb-2 text-[11px] font-medium tracking-wider text-zinc-500 dark:text-zinc-400">{children}</div>;
}
