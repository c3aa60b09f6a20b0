// The moment the preview shows a new picture. Its display copy is made in a worker, a few hundred
// milliseconds after the picture reached the Editor: work that decodes or writes the same
// picture (its thumbnails, the stored lists) waits for it, so as not to hold the copy up.

let waiting: (() => void)[] = [];

/**
 * Runs `work` once the preview next shows a new picture (or gives up on showing it); returns
 * the cancel, which also lets go of what `work` holds (a picture, as often as not).
 */
export function afterPictureShown(work: () => void): () => void {
  waiting.push(work);
  return () => {
    waiting = waiting.filter((w) => w !== work);
  };
}

/** The preview shows a new picture, or cannot show it: everything waiting runs now. */
export function pictureShown(): void {
  const due = waiting;
  waiting = [];
  for (const work of due) work();
}
