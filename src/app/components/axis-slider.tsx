import { SliderControl } from "./slider-control";

export interface AxisSliderProps {
  letter: string;
  value: number;
  onChange: (value: number) => void;
}

/** One rotation axis: its letter, a slider from −180 to 180 and the angle in degrees. */
export function AxisSlider({ letter, value, onChange }: AxisSliderProps) {
  return (
    <div className="flex items-center gap-2">
      <span className="w-3.5 text-center text-[10px] font-medium text-zinc-400">{letter}</span>
      <SliderControl min={-180} max={180} value={value} onChange={onChange} label={letter} />
      <span className="w-9 shrink-0 text-right text-[10px] font-medium tabular-nums text-zinc-400">{value}°</span>
    </div>
  );
}
