/** The settings' on/off pill: accent when on, with a white knob sliding over 200 ms. */
export function Switch({ on, label, onChange }: { on: boolean; label: string; onChange: (next: boolean) => void }) {
  return (
    <button
      type="button"
      role="switch"
      aria-checked={on}
      aria-label={label}
      onClick={(event) => {
        event.stopPropagation();
        onChange(!on);
      }}
      className={`relative h-[22px] w-[38px] shrink-0 rounded-full transition-colors duration-200 ${on ? "bg-accent" : "bg-zinc-300 dark:bg-zinc-600"}`}
    >
      <span
        className="absolute top-[3px] size-4 rounded-full bg-white shadow transition-[left] duration-200"
        style={{ left: on ? 19 : 3 }}
      />
    </button>
  );
}
