// The 3D presets of the properties panel, in the order of their buttons.

import type { TextKey } from "../i18n/translate";

export interface RotationPreset {
  id: "frontal" | "vertical" | "horizontal" | "tilted-up" | "reversed" | "diagonal-z" | "diagonal-inv";
  label: TextKey;
  x: number;
  y: number;
  z: number;
}

export const rotationPresets: readonly RotationPreset[] = [
  { id: "frontal", label: "front", x: 0, y: 0, z: 0 },
  { id: "vertical", label: "vertical", x: 0, y: 0, z: 90 },
  { id: "horizontal", label: "horizontal", x: 12, y: 0, z: 0 },
  { id: "tilted-up", label: "tiltedUp", x: -12, y: 0, z: 0 },
  { id: "reversed", label: "reversed", x: 0, y: 0, z: 180 },
  { id: "diagonal-z", label: "diagonal", x: 8, y: -18, z: 0 },
  { id: "diagonal-inv", label: "diagonalInv", x: 8, y: 18, z: 0 },
];

/** The first preset whose three angles equal the rotation exactly; null when none does. */
export function activeRotationPreset(rotateX: number, rotateY: number, rotateZ: number): RotationPreset | null {
  return rotationPresets.find((p) => p.x === rotateX && p.y === rotateY && p.z === rotateZ) ?? null;
}
