// What a pasted or dropped picture must pass before the editor takes it in: not larger than a
// drop may be, and decodable as a picture. Anything else is refused before it is read whole,
// so that neither the editor nor the stored lists ever hold data no picture can be made of.

/** The largest picture taken from the clipboard or a drop (the host's limit for dropped files). */
export const pictureByteLimit = 256 * 1024 * 1024;

export interface PictureDecoder {
  /** Resolves when the bytes decode as a picture; rejects otherwise. */
  decodes(blob: Blob): Promise<void>;
}

export const browserDecoder: PictureDecoder = {
  async decodes(blob) {
    if (typeof createImageBitmap === "function") {
      const bitmap = await createImageBitmap(blob);
      bitmap.close();
      return;
    }
    const url = URL.createObjectURL(blob);
    try {
      const img = new Image();
      img.src = url;
      await img.decode();
    } finally {
      URL.revokeObjectURL(url);
    }
  },
};

export function readFileAsDataUrl(file: Blob): Promise<string> {
  return new Promise((resolve) => {
    const reader = new FileReader();
    reader.onload = () => resolve(typeof reader.result === "string" ? reader.result : "");
    reader.onerror = () => resolve("");
    reader.readAsDataURL(file);
  });
}

/** The picture as a data URL, or "" when it is too large, not a picture or cannot be read. */
export async function pictureDataUrl(
  blob: Blob,
  decoder: PictureDecoder = browserDecoder,
  read: (blob: Blob) => Promise<string> = readFileAsDataUrl,
): Promise<string> {
  if (blob.size === 0 || blob.size > pictureByteLimit || !blob.type.startsWith("image/")) return "";
  try {
    await decoder.decodes(blob);
  } catch {
    return "";
  }
  return read(blob);
}
