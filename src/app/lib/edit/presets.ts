import { defaultCustomColors, type AspectRatioId, type BgType } from "./params";

export interface BackgroundPreset {
  id: BgType;
  colors: readonly string[];
}

/** The background choices in the order of their tiles. */
export const backgroundPresets: readonly BackgroundPreset[] = [
  { id: "none", colors: [] },
  { id: "g1", colors: ["#f093fb", "#f5576c"] },
  { id: "g2", colors: ["#4facfe", "#00f2fe"] },
  { id: "g3", colors: ["#43e97b", "#38f9d7"] },
  { id: "g4", colors: ["#2b5876", "#4e4376"] },
  { id: "g5", colors: ["#f7797d", "#FBD786", "#C6C9FF"] },
  { id: "g6", colors: ["#a18cd1", "#fbc2eb"] },
  { id: "g7", colors: ["#0f0c29", "#302b63", "#24243e"] },
  // Used only when no custom colours are given.
  { id: "custom", colors: defaultCustomColors },
];

export interface AspectRatio {
  id: AspectRatioId;
  /** Width divided by height; null when the box follows the picture. */
  ratio: number | null;
}

/** The box shapes in the order of their buttons. */
export const aspectRatios: readonly AspectRatio[] = [
  { id: "original", ratio: null },
  { id: "16:9", ratio: 16 / 9 },
  { id: "4:3", ratio: 4 / 3 },
  { id: "1:1", ratio: 1 },
  { id: "3:4", ratio: 3 / 4 },
  { id: "9:16", ratio: 9 / 16 },
];

/** The ratio of an aspect-ratio id; null for "original" and for ids not in the table. */
export function ratioOf(id: string): number | null {
  return aspectRatios.find((a) => a.id === id)?.ratio ?? null;
}
