import { describe, expect, it } from "vitest";
import { tileDate, tileLabel } from "./tile-label";

describe("tileLabel", () => {
  it.each([0, 1_700_000_000_000, Date.UTC(2025, 2, 7, 9, 15, 2), Date.UTC(2024, 11, 31, 23, 59, 59, 999)])(
    "reads as the default date text for %d",
    (timestamp) => {
      expect(tileLabel(timestamp)).toBe(`Capture ${new Date(timestamp).toLocaleString()}`);
    },
  );
});

describe("tileDate", () => {
  const hover = { day: "2-digit", month: "short", hour: "2-digit", minute: "2-digit" } as const;
  it.each([
    ["en", "en-US", 1_700_000_000_000],
    ["es", "es-ES", 1_700_000_000_000],
    ["en", "en-US", Date.UTC(2025, 2, 7, 9, 15, 2)],
    ["es", "es-ES", Date.UTC(2024, 11, 31, 23, 59, 59, 999)],
  ] as const)("reads in %s as the %s date text", (lang, locale, timestamp) => {
    expect(tileDate(timestamp, lang)).toBe(new Date(timestamp).toLocaleString(locale, hover));
  });
});
