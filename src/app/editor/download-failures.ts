// A download the host could not save (the file system refused every name, the write failed)
// is told to the user: the web view itself only drops it.

import { useEffect } from "react";
import { listen } from "../lib/desktop";
import type { DownloadFailed } from "../lib/commands";
import type { EditorAction } from "../lib/editor";

type DownloadFailedPayload = Partial<DownloadFailed>;

/** The toast for a failed download, naming the file the page asked for. */
export function downloadFailedAction(payload: DownloadFailedPayload | null | undefined): EditorAction {
  const name = typeof payload?.fileName === "string" ? payload.fileName : "";
  return { type: "toast", toast: name ? { key: "downloadFailed", extra: name } : { key: "downloadFailed" } };
}

/** Listens for the host's "download-failed" from the editor's mount to its unmount. */
export function useDownloadFailures(dispatch: (action: EditorAction) => void): void {
  useEffect(() => {
    let stopped = false;
    let unlisten: (() => void) | null = null;
    listen("download-failed", (payload) => dispatch(downloadFailedAction(payload)))
      .then((stop) => (stopped ? stop() : (unlisten = stop)))
      .catch((error: unknown) => console.warn("[editor] cannot listen for downloads:", error));
    return () => {
      stopped = true;
      unlisten?.();
    };
  }, [dispatch]);
}
