// Makes the preview's display copies away from the page's thread: decoding a 4K picture and
// scaling it down takes long enough to hold up the editor's frames.

import { makeCopy } from "./make-copy";

export interface CopyRequest {
  id: number;
  dataUrl: string;
  limit: number;
}

/** `bitmap` null: the picture cannot be decoded; `unsupported`: the page has to make it itself. */
export type CopyReply =
  | { id: number; bitmap: ImageBitmap; width: number; height: number }
  | { id: number; bitmap: null }
  | { id: number; unsupported: true };

self.onmessage = (event: MessageEvent<CopyRequest>) => {
  const { id, dataUrl, limit } = event.data;
  makeCopy(dataUrl, limit).then(
    (made) => {
      if (!made) postMessage({ id, bitmap: null } satisfies CopyReply);
      else postMessage({ id, ...made } satisfies CopyReply, { transfer: [made.bitmap] });
    },
    () => postMessage({ id, unsupported: true } satisfies CopyReply),
  );
};
