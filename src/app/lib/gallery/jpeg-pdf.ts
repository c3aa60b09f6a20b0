// A PDF of JPEG pictures, written straight from their bytes: A4 portrait pages, one picture
// each, placed as the general writer places them. The general writer keeps the whole document
// as one text and turns it into bytes at the end, which for thirty screen-sized thumbnails cost
// more than the rest of the export; here the pictures' bytes go into the file as they are, and
// only the few short texts around them are written.

import { placeOnPage } from "./pdf-layout";

export interface JpegPicture {
  bytes: Uint8Array;
  width: number;
  height: number;
  /** Colour components: 1 grey, 3 colour, 4 CMYK. */
  components: number;
}

/** A4 in points (what the general writer uses), and in millimetres: the unit pictures are placed in. */
const pageWidthPt = 595.28;
const pageHeightPt = 841.89;
const ptPerMm = 72 / 25.4;
const pageWidthMm = pageWidthPt / ptPerMm;
const pageHeightMm = pageHeightPt / ptPerMm;

const colourSpaces: Record<number, string> = { 1: "/DeviceGray", 3: "/DeviceRGB", 4: "/DeviceCMYK" };

const number = (value: number) => String(Math.round(value * 100) / 100);

/** Objects: 1 catalogue, 2 page tree, then per page its page, contents and picture. A document
 * without pictures has one empty page, as the general writer makes it. */
export function jpegPdf(pictures: readonly JpegPicture[]): Blob {
  const parts: BlobPart[] = [];
  const offsets: number[] = [];
  let length = 0;
  const text = (value: string) => {
    parts.push(value);
    length += value.length;
  };
  const object = (body: string) => {
    offsets.push(length);
    text(`${offsets.length} 0 obj\n${body}\nendobj\n`);
  };

  text("%PDF-1.3\n");
  // A comment of bytes above 127 tells readers that the file holds binary data.
  parts.push(Uint8Array.from([0x25, 0xe2, 0xe3, 0xcf, 0xd3, 0x0a]));
  length += 6;
  const pages = Math.max(1, pictures.length);
  const kids = Array.from({ length: pages }, (_, i) => `${3 + 3 * i} 0 R`).join(" ");
  object("<< /Type /Catalog /Pages 2 0 R >>");
  object(`<< /Type /Pages /Kids [${kids}] /Count ${pages} >>`);
  for (let i = 0; i < pages; i++) {
    const picture = pictures[i];
    const first = 3 + 3 * i;
    const resources = picture ? `/Resources << /ProcSet [/PDF /ImageB /ImageC] /XObject << /Im${i} ${first + 2} 0 R >> >> ` : "";
    object(`<< /Type /Page /Parent 2 0 R /MediaBox [0 0 ${pageWidthPt} ${pageHeightPt}] ${resources}/Contents ${first + 1} 0 R >>`);
    let drawing = "";
    if (picture) {
      const place = placeOnPage(pageWidthMm, pageHeightMm, picture.width, picture.height);
      const [w, h] = [place.width * ptPerMm, place.height * ptPerMm];
      const [x, y] = [place.x * ptPerMm, pageHeightPt - (place.y + place.height) * ptPerMm];
      drawing = `q\n${number(w)} 0 0 ${number(h)} ${number(x)} ${number(y)} cm\n/Im${i} Do\nQ`;
    }
    object(`<< /Length ${drawing.length} >>\nstream\n${drawing}\nendstream`);
    // Only a document without pictures has a page without one: its only page, the last objects.
    if (!picture) continue;
    offsets.push(length);
    text(
      `${first + 2} 0 obj\n<< /Type /XObject /Subtype /Image /Width ${picture.width} /Height ${picture.height} ` +
        `/ColorSpace ${colourSpaces[picture.components] ?? "/DeviceRGB"} /BitsPerComponent 8 /Filter /DCTDecode ` +
        `/Length ${picture.bytes.length} >>\nstream\n`,
    );
    parts.push(picture.bytes as Uint8Array<ArrayBuffer>);
    length += picture.bytes.length;
    text("\nendstream\nendobj\n");
  }
  const xref = length;
  const rows = offsets.map((at) => `${String(at).padStart(10, "0")} 00000 n \n`).join("");
  text(`xref\n0 ${offsets.length + 1}\n0000000000 65535 f \n${rows}`);
  text(`trailer\n<< /Size ${offsets.length + 1} /Root 1 0 R >>\nstartxref\n${xref}\n%%EOF\n`);
  return new Blob(parts, { type: "application/pdf" });
}
