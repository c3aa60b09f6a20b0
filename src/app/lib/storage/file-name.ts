function two(n: number): string {
  return String(n).padStart(2, "0");
}

/** "captura_" + YYYYMMDD + "_" + HHMMSS in local time, e.g. captura_20250307_091502. */
export function defaultFileName(date: Date = new Date()): string {
  const day = `${String(date.getFullYear()).padStart(4, "0")}${two(date.getMonth() + 1)}${two(date.getDate())}`;
  const time = `${two(date.getHours())}${two(date.getMinutes())}${two(date.getSeconds())}`;
  return `captura_${day}_${time}`;
}
