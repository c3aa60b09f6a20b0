import { describe, expect, it } from "vitest";
import { coreVariant } from "./engine";

describe("coreVariant", () => {
  it.each([
    [true, true, "relaxedsimd-lstm"],
    [false, true, "simd-lstm"],
    [false, false, "lstm"],
  ])("relaxed SIMD %s, SIMD %s -> %s", async (relaxed, simd, variant) => {
    const features = { relaxedSimd: () => Promise.resolve(relaxed), simd: () => Promise.resolve(simd) };
    expect(await coreVariant(features)).toBe(variant);
  });
});
