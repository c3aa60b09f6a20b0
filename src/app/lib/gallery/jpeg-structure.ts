// Whether a JPEG file holds a whole picture: every marker segment where its length says, a frame,
// at least one scan whose coded data runs to a marker, and the end-of-image marker after them.
// The web view "decodes" a JPEG cut anywhere after its header (it shows the missing part grey),
// so its decode cannot tell a broken picture from a whole one; walking the file can, without
// decoding a pixel. Coded data that is wrong but keeps the structure is not caught: a decoder
// shows such a picture too.

import { be16, isStartOfFrame } from "./image-header";

const SOI = 0xd8;
const EOI = 0xd9;
const SOS = 0xda;

const isRestart = (marker: number) => marker >= 0xd0 && marker <= 0xd7;

/** Where the coded data of a scan starting at `at` ends: the next marker's 0xFF; -1 when none. */
function endOfCodedData(b: Uint8Array, at: number): number {
  for (;;) {
    const ff = b.indexOf(0xff, at);
    if (ff < 0 || ff + 1 >= b.length) return -1;
    const next = b[ff + 1];
    // A stuffed zero or a restart marker belongs to the coded data; a second 0xFF is a fill byte
    // before a marker.
    if (next === 0x00 || isRestart(next)) at = ff + 2;
    else if (next === 0xff) at = ff + 1;
    else return ff;
  }
}

export function isWholeJpeg(b: Uint8Array): boolean {
  if (b.length < 4 || b[0] !== 0xff || b[1] !== SOI) return false;
  let at = 2;
  let frame = false;
  let scans = 0;
  while (at + 1 < b.length) {
    if (b[at] !== 0xff) return false;
    const marker = b[at + 1];
    if (marker === 0xff) {
      at += 1;
      continue;
    }
    at += 2;
    if (marker === EOI) return frame && scans > 0;
    if (marker === 0x01 || isRestart(marker)) continue;
    if (marker === 0x00 || marker === SOI || at + 2 > b.length) return false;
    const length = be16(b, at);
    if (length < 2 || at + length > b.length) return false;
    if (isStartOfFrame(marker)) {
      const components = b[at + 7];
      if (frame || length !== 8 + 3 * components || components < 1 || components > 4) return false;
      frame = true;
    } else if (marker === SOS) {
      const components = b[at + 2];
      if (!frame || length !== 6 + 2 * components || components < 1 || components > 4) return false;
      const end = endOfCodedData(b, at + length);
      if (end < 0) return false;
      scans++;
      at = end;
      continue;
    }
    at += length;
  }
  return false;
}
