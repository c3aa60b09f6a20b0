import { describe, expect, it } from "vitest";
import { defaultFileName } from "./file-name";

describe("defaultFileName", () => {
  it.each<[Date, string]>([
    [new Date(2025, 2, 7, 9, 15, 2), "captura_20250307_091502"],
    [new Date(2024, 11, 31, 23, 59, 59), "captura_20241231_235959"],
    [new Date(2030, 0, 1, 0, 0, 0), "captura_20300101_000000"],
  ])("%s → %s (local time)", (date, expected) => {
    expect(defaultFileName(date)).toBe(expected);
  });

  it("names the present moment by default", () => {
    expect(defaultFileName()).toMatch(/^captura_\d{8}_\d{6}$/);
  });
});
