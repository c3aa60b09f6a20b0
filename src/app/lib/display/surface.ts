// The preview marks its display surfaces, so that a snapshot of the preview draws the full picture
// where the screen shows a copy.

export const displaySurfaceAttribute = "data-display-surface";

/**
 * Runs `draw` with every display surface inside `node` stood in for by an image of the full
 * `picture`, laid out with the surface's own style, and puts the surfaces back afterwards.
 */
export async function withFullPicture<T>(node: HTMLElement, picture: string | undefined, draw: () => Promise<T>): Promise<T> {
  const surfaces = picture ? [...node.querySelectorAll<HTMLElement>(`[${displaySurfaceAttribute}]`)] : [];
  if (!picture || surfaces.length === 0) return draw();
  const stands = surfaces.map((surface) => {
    const img = document.createElement("img");
    img.alt = surface.getAttribute("aria-label") ?? "";
    img.draggable = false;
    img.setAttribute("style", surface.getAttribute("style") ?? "");
    img.src = picture;
    return img;
  });
  await Promise.all(stands.map((img) => img.decode().catch(() => undefined)));
  surfaces.forEach((surface, i) => surface.replaceWith(stands[i]!));
  try {
    return await draw();
  } finally {
    stands.forEach((img, i) => img.replaceWith(surfaces[i]!));
  }
}
