// A tile's accessible label: "Capture " and the item's date in the web view's default format,
// the text Date's toLocaleString gives. That call makes a new formatter each time, about a
// millisecond apiece, which opening a gallery of thirty paid before its first frame; one
// formatter with the same options, made once, gives the same text.

import type { Lang } from "../i18n";

let defaultFormat: Intl.DateTimeFormat | null = null;

export function tileLabel(timestamp: number): string {
  defaultFormat ??= new Intl.DateTimeFormat(undefined, {
    year: "numeric",
    month: "numeric",
    day: "numeric",
    hour: "numeric",
    minute: "numeric",
    second: "numeric",
  });
  return `Capture ${defaultFormat.format(timestamp)}`;
}

// The date a hovered tile shows. Its formatter is kept per language too: the first formatter a page
// makes costs 20 ms or more (the engine loads its locale data then), which the first gallery
// opened paid inside its click; `prepareTileDates` makes both while the page is idle.
const hoverFormats = new Map<Lang, Intl.DateTimeFormat>();

export function tileDate(timestamp: number, lang: Lang): string {
  let format = hoverFormats.get(lang);
  if (!format) {
    format = new Intl.DateTimeFormat(lang === "en" ? "en-US" : "es-ES", {
      day: "2-digit",
      month: "short",
      hour: "2-digit",
      minute: "2-digit",
    });
    hoverFormats.set(lang, format);
  }
  return format.format(timestamp);
}

/** Makes the formatters of a gallery's texts ahead of its first opening. */
export function prepareTileDates(lang: Lang): void {
  tileDate(0, lang);
  tileLabel(0);
}
