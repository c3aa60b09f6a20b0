// A tile's accessible label: "Capture " and the item's date in the web view's default format,
// the text Date's toLocaleString gives. That call makes a new formatter each time, about a
// millisecond apiece, which opening a gallery of thirty paid before its first frame; one
// formatter with the same options, made once, gives the same text.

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
