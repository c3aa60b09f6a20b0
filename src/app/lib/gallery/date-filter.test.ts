import { describe, expect, it } from "vitest";
import { filterByDate, filterCounter, type DateFilterId } from "./date-filter";

const hour = 3_600_000;
const now = 1_750_000_000_000;
const aged = (hours: number, id = `${hours}h`) => ({ id, timestamp: now - hours * hour });

describe("filterByDate", () => {
  const items = [aged(0), aged(23.99), aged(24), aged(24 * 7 - 1), aged(24 * 7), aged(24 * 30 - 1), aged(24 * 30), aged(24 * 400)];
  it.each<[DateFilterId, string[]]>([
    ["all", ["0h", "23.99h", "24h", "167h", "168h", "719h", "720h", "9600h"]],
    ["today", ["0h", "23.99h"]],
    ["week", ["0h", "23.99h", "24h", "167h"]],
    ["month", ["0h", "23.99h", "24h", "167h", "168h", "719h"]],
  ])("%s keeps items younger than its bound, in stored order", (filter, ids) => {
    expect(filterByDate(items, filter, now).map((i) => i.id)).toEqual(ids);
  });

  it("counts 3 of 10 when three are from today", () => {
    const list = [aged(1), aged(2), aged(3), ...Array.from({ length: 7 }, (_, i) => aged(48 + i, `old${i}`))];
    const shown = filterByDate(list, "today", now);
    expect(filterCounter(shown.length, list.length)).toBe("3 / 10");
  });
});
