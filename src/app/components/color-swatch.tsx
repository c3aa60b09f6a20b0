import { useId } from "react";

export interface ColorSwatchProps {
  color: string;
  onChange: (color: string) => void;
  /** Accessible name of the colour input. */
  label?: string;
}

/**
 * A round swatch over the web view's colour input. The input is hidden from view but stays in the
 * page for assistive technology; pressing the swatch (its label) opens the picker.
 */
export function ColorSwatch({ color, onChange, label }: ColorSwatchProps) {
  const id = useId();
  return (
    <label
      htmlFor={id}
      className="block size-7 shrink-0 cursor-pointer rounded-full border border-zinc-200 shadow-sm transition-transform duration-150 hover:scale-105 active:scale-95 dark:border-zinc-700"
      style={{ backgroundColor: color }}
    >
      <input
        id={id}
        type="color"
        value={color}
        aria-label={label}
        onChange={(e) => onChange(e.currentTarget.value)}
        className="sr-only"
      />
    </label>
  );
}
