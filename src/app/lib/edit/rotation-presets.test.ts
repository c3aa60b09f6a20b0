import { describe, expect, it } from "vitest";
import { activeRotationPreset } from "./rotation-presets";

describe("active rotation preset", () => {
  it.each([
    [8, -18, 0, "diagonal-z"],
    [8, 18, 0, "diagonal-inv"],
    [0, 0, 0, "frontal"],
    [-12, 0, 0, "tilted-up"],
    [0, 0, 180, "reversed"],
    [1, 0, 0, null],
    [0, 0, -180, null],
  ])("%d/%d/%d → %s", (x, y, z, id) => {
    expect(activeRotationPreset(x, y, z)?.id ?? null).toBe(id);
  });
});
