// The web process keeps memory its threads have freed (a picture's decoding, its display copy,
// its thumbnails) until it is told to give it back; the desktop app's extension puts the function
// that does so on the window. Elsewhere (a browser, the tests) there is none and nothing happens.

const releaseFunction = "__LUMACREST_RELEASE_MEMORY__";

export function releaseFreedMemory(): void {
  if (typeof window === "undefined") return;
  const release = (window as unknown as Record<string, unknown>)[releaseFunction];
  if (typeof release === "function") (release as () => void)();
}
