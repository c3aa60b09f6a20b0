export interface SliderControlProps {
  min: number;
  max: number;
  value: number;
  onChange: (value: number) => void;
  /** Accessible name of the slider. */
  label?: string;
}

/** A whole-number range input that reports every input at once. */
export function SliderControl({ min, max, value, onChange, label }: SliderControlProps) {
  return (
    <input
      type="range"
      min={min}
      max={max}
      step={1}
      value={value}
      aria-label={label}
      onChange={(e) => onChange(Number(e.currentTarget.value))}
      className={[
        "block h-1 w-full cursor-pointer appearance-none rounded-full bg-zinc-200 accent-zinc-900 dark:bg-zinc-700/60 dark:accent-white",
        "[&::-webkit-slider-thumb]:size-3.5 [&::-webkit-slider-thumb]:appearance-none [&::-webkit-slider-thumb]:rounded-full",
        "[&::-webkit-slider-thumb]:border [&::-webkit-slider-thumb]:border-zinc-300 [&::-webkit-slider-thumb]:bg-white [&::-webkit-slider-thumb]:shadow-sm",
        "dark:[&::-webkit-slider-thumb]:border-zinc-600",
        "[&::-moz-range-thumb]:size-3.5 [&::-moz-range-thumb]:rounded-full [&::-moz-range-thumb]:border [&::-moz-range-thumb]:border-zinc-300",
        "[&::-moz-range-thumb]:bg-white [&::-moz-range-thumb]:shadow-sm dark:[&::-moz-range-thumb]:border-zinc-600",
      ].join(" ")}
    />
  );
}
