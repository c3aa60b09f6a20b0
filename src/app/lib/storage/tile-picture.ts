// The canvas's JPEG encoder tags every picture with its colour profile, which for a canvas is
// always sRGB. A JPEG without a profile is shown as sRGB all the same, but one with a profile
// makes the web view build a colour transform when it reads the picture, on the page's thread:
// a few milliseconds a picture, which for the tiles of a gallery added up to most of the wait
// before the first one showed. Tiles therefore keep no sRGB profile; any other profile stays.

const jpegPrefix = "data:image/jpeg;base64,";
const iccIdentifier = "ICC_PROFILE\0";
// "sRGB" as the profile's description holds it: UTF-16 (newer profiles) or ASCII (older ones).
const srgbNames = ["\0s\0R\0G\0B", "sRGB"];

const be16 = (text: string, at: number) => (text.charCodeAt(at) << 8) | text.charCodeAt(at + 1);

/** The JPEG data URL without its sRGB colour profile; anything else comes back unchanged. */
export function withoutSrgbProfile(dataUrl: string): string {
  if (!dataUrl.startsWith(jpegPrefix)) return dataUrl;
  let bytes: string;
  try {
    bytes = atob(dataUrl.slice(jpegPrefix.length));
  } catch {
    return dataUrl;
  }
  if (be16(bytes, 0) !== 0xffd8) return dataUrl;
  const kept: string[] = [bytes.slice(0, 2)];
  let dropped = false;
  let at = 2;
  // The profile lies among the segments before the first scan; the rest is copied as it is.
  while (at + 4 <= bytes.length && bytes.charCodeAt(at) === 0xff) {
    const marker = bytes.charCodeAt(at + 1);
    if (marker === 0xda) break;
    const end = at + 2 + be16(bytes, at + 2);
    if (end > bytes.length) return dataUrl;
    const segment = bytes.slice(at, end);
    if (marker === 0xe2 && segment.startsWith(iccIdentifier, 4)) {
      if (!srgbNames.some((name) => segment.includes(name))) return dataUrl;
      dropped = true;
    } else {
      kept.push(segment);
    }
    at = end;
  }
  if (!dropped) return dataUrl;
  kept.push(bytes.slice(at));
  return jpegPrefix + btoa(kept.join(""));
}
