// The web process keeps memory a picture's work left behind until it is told to give it back:
// garbage in the JavaScript heap (the picture's data URL and its copies, the stored lists
// written out as JSON) and what its threads freed (decoding, the display copy, thumbnails).
// The desktop app's extension puts the function that collects and returns it on the window.
// Elsewhere (a browser, the tests) there is none and nothing happens.

const releaseFunction = "__LUMACREST_RELEASE_MEMORY__";

/**
 * Quiet time after the last request before the release runs. A full collection holds the page
 * for a few milliseconds, so a picture's work (its copy, its thumbnails, the lists written)
 * gets one release once all of it is over, not one per step.
 */
export const releaseQuietMs = 1000;

let timer: ReturnType<typeof setTimeout> | undefined;

function releaseNow(): void {
  if (typeof window === "undefined") return;
  const release = (window as unknown as Record<string, unknown>)[releaseFunction];
  if (typeof release === "function") (release as () => void)();
}

/** Releases what the page's work freed, once no other request came for `releaseQuietMs`. */
export function releaseFreedMemorySoon(): void {
  clearTimeout(timer);
  timer = setTimeout(() => {
    timer = undefined;
    releaseNow();
  }, releaseQuietMs);
}
