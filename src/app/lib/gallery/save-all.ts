// Save all of a gallery: every stored item as one download, named by the view's prefix.

export interface SaveAllFile {
  dataUrl: string;
  fileName: string;
}

/** One file per item of the whole list, in list order: prefix + timestamp + ".png". */
export function saveAllFiles(items: readonly { dataUrl: string; timestamp: number }[], prefix: string): SaveAllFile[] {
  return items.map((item) => ({ dataUrl: item.dataUrl, fileName: `${prefix}${item.timestamp}.png` }));
}

/** Lets the web view download a data or blob URL under the file name, through a link. */
export function downloadUrl(url: string, fileName: string): void {
  const link = document.createElement("a");
  link.href = url;
  link.download = fileName;
  link.style.display = "none";
  document.body.appendChild(link);
  link.click();
  link.remove();
}

export type GalleryViewId = "capturas" | "editadas" | "mocks";

/** The prefix of the saved-all file names of a view; none where the view has no save all. */
export const saveAllPrefix: Record<GalleryViewId, string | null> = {
  capturas: null,
  editadas: "editada_",
  mocks: "mock_",
};

/**
 * A link's download starts only after the web view has decided about its navigation, and a newer
 * link navigation in the same page cancels one still being decided: so each file gets its own
 * turn, this far apart.
 */
export const downloadGapMs = 150;

/** Downloads the files one after the other, each in its own turn. */
export async function downloadAll(files: readonly SaveAllFile[], gapMs = downloadGapMs): Promise<void> {
  for (const [index, file] of files.entries()) {
    if (index > 0) await new Promise((resolve) => setTimeout(resolve, gapMs));
    downloadUrl(file.dataUrl, file.fileName);
  }
}
