import { describe, expect, it } from "vitest";
import { tileLabel } from "./tile-label";

describe("tileLabel", () => {
  it.each([0, 1_700_000_000_000, Date.UTC(2025, 2, 7, 9, 15, 2), Date.UTC(2024, 11, 31, 23, 59, 59, 999)])(
    "reads as the default date text for %d",
    (timestamp) => {
      expect(tileLabel(timestamp)).toBe(`Capture ${new Date(timestamp).toLocaleString()}`);
    },
  );
});
