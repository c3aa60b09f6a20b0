// The gallery's date filters: how old an item may be to stay in view.

export type DateFilterId = "all" | "today" | "week" | "month";

export const dateFilterIds: readonly DateFilterId[] = ["all", "today", "week", "month"];

const day = 86_400_000;

/** The age an item must stay under to be kept; none for "all". */
export const maxAgeMs: Record<DateFilterId, number | null> = {
  all: null,
  today: day,
  week: 7 * day,
  month: 30 * day,
};

/** The items younger than the filter's bound at `now`, in their stored order. */
export function filterByDate<T extends { timestamp: number }>(
  items: readonly T[],
  filter: DateFilterId,
  now: number,
): T[] {
  const limit = maxAgeMs[filter];
  if (limit === null) return [...items];
  return items.filter((item) => now - item.timestamp < limit);
}

/** The counter beside the filters: shown count, " / ", whole count. */
export function filterCounter(shown: number, total: number): string {
  return `${shown} / ${total}`;
}
