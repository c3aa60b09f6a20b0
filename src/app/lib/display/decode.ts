// A base64 data URL's bytes as a Blob, for createImageBitmap: the page's policy lets no fetch
// read a data: URL, and a worker has no image element.

const base64Prefix = /^data:([^,;]*)(?:;[^,;]*)*;base64,/;

type FromBase64 = (text: string) => Uint8Array<ArrayBuffer>;

function bytesOf(text: string): Uint8Array<ArrayBuffer> {
  const fromBase64 = (Uint8Array as unknown as { fromBase64?: FromBase64 }).fromBase64;
  if (fromBase64) return fromBase64(text);
  const binary = atob(text);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

/** The picture's bytes with its type; null for text that is not a base64 data URL. */
export function dataUrlBlob(dataUrl: string): Blob | null {
  const head = base64Prefix.exec(dataUrl);
  if (!head) return null;
  try {
    return new Blob([bytesOf(dataUrl.slice(head[0].length))], { type: head[1] || "application/octet-stream" });
  } catch {
    return null;
  }
}
