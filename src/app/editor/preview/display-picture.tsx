import { useCallback, useEffect, useLayoutEffect, useRef, type CSSProperties, type Ref } from "react";
import { displayCopiesWork, displaySurfaceAttribute, makeDisplayCopy, pictureShown } from "../../lib/display";

/** The preview's display surface: a canvas that shows a copy of `picture` sized for the screen. */
export interface DisplaySurface extends HTMLCanvasElement {
  /** The full picture the surface shows a copy of (for whoever inspects the page). */
  picture?: string;
}

export interface DisplayPictureProps {
  image: string;
  /**
   * The copy's longest side at most; a larger limit for the same picture makes a sharper copy.
   * 0: the size is not known yet, and no copy is made.
   */
  limit: number;
  style: CSSProperties;
  /** The accessible name (the picture element's alternative text). */
  label: string;
  /** A new picture's first copy is on the surface, laid out at the picture's natural size and shape. */
  onShown?: (surface: HTMLElement, naturalWidth: number, naturalHeight: number) => void;
  surfaceRef?: Ref<DisplaySurface>;
}

interface Shown {
  image: string;
  /** The copy's longest side (0: none). */
  copyLongest: number;
  /** The largest limit the copy stands in for. */
  servesLimit: number;
  naturalLongest: number;
}

/**
 * The picture as the preview shows it. The same canvas shows picture after picture; each new copy
 * replaces the last one's bitmap, which is released with it. Where the web view cannot make copies,
 * an image element shows the picture itself.
 */
export function DisplayPicture(props: DisplayPictureProps) {
  if (!displayCopiesWork()) return <FallbackPicture {...props} />;
  return <CopyPicture {...props} />;
}

function FallbackPicture({ image, style, label, onShown }: DisplayPictureProps) {
  return (
    <img
      src={image}
      alt={label}
      draggable={false}
      style={style}
      onLoad={(e) => {
        const img = e.currentTarget;
        onShown?.(img, img.naturalWidth, img.naturalHeight);
        pictureShown();
      }}
      onError={pictureShown}
    />
  );
}

function CopyPicture({ image, limit, style, label, onShown, surfaceRef }: DisplayPictureProps) {
  const canvas = useRef<DisplaySurface | null>(null);
  const shown = useRef<Shown | null>(null);
  const latest = useRef(0);
  const onShownRef = useRef(onShown);
  useLayoutEffect(() => {
    onShownRef.current = onShown;
  });

  useEffect(() => {
    if (!(limit > 0)) return;
    const current = shown.current;
    const samePicture = current?.image === image;
    if (samePicture && (current.copyLongest >= current.naturalLongest || current.servesLimit >= limit)) return;
    const request = ++latest.current;
    void makeDisplayCopy(image, limit).then((made) => {
      const surface = canvas.current;
      if (request !== latest.current || !surface) {
        made?.bitmap.close();
        return;
      }
      const ctx = surface.getContext("bitmaprenderer");
      if (!made || !ctx) {
        made?.bitmap.close();
        ctx?.transferFromImageBitmap(null);
        shown.current = { image, copyLongest: 0, servesLimit: 0, naturalLongest: 0 };
        delete surface.dataset.naturalWidth;
        delete surface.dataset.naturalHeight;
        surface.picture = image;
        if (!samePicture) pictureShown();
        return;
      }
      const copyLongest = Math.max(made.bitmap.width, made.bitmap.height);
      // The canvas's own size is the copy's: some engines keep it through the transfer and would
      // stretch the copy onto the last size.
      if (surface.width !== made.bitmap.width) surface.width = made.bitmap.width;
      if (surface.height !== made.bitmap.height) surface.height = made.bitmap.height;
      ctx.transferFromImageBitmap(made.bitmap);
      // Laid out as the picture itself would be: its shape, not the rounded shape of the copy.
      // A copy with room around it (the host's, in a square) fills that shape from its top-left
      // corner; any other copy has the shape already.
      surface.style.aspectRatio = `${made.width} / ${made.height}`;
      surface.style.objectFit = "cover";
      surface.style.objectPosition = "left top";
      surface.dataset.naturalWidth = String(made.width);
      surface.dataset.naturalHeight = String(made.height);
      surface.picture = image;
      shown.current = {
        image,
        copyLongest,
        servesLimit: made.servesLimit ?? copyLongest,
        naturalLongest: Math.max(made.width, made.height),
      };
      if (!samePicture) {
        onShownRef.current?.(surface, made.width, made.height);
        pictureShown();
      }
    });
  }, [image, limit]);

  useEffect(
    () => () => {
      // Unmounted: a copy still being made is closed when it comes.
      latest.current++;
    },
    [],
  );

  // Stable: React detaches a new ref function on every render, which would clear the surface.
  const surfaceRefRef = useRef(surfaceRef);
  surfaceRefRef.current = surfaceRef;
  const setCanvas = useCallback((el: DisplaySurface | null) => {
    const cleared = canvas.current;
    canvas.current = el;
    const outer = surfaceRefRef.current;
    if (typeof outer === "function") outer(el);
    else if (outer) (outer as { current: DisplaySurface | null }).current = el;
    if (!el && cleared) {
      // The surface leaves the page: its bitmap goes now, not when the canvas is collected.
      cleared.getContext("bitmaprenderer")?.transferFromImageBitmap(null);
      delete cleared.picture;
      delete cleared.dataset.naturalWidth;
      delete cleared.dataset.naturalHeight;
      shown.current = null;
    }
  }, []);

  return (
    <canvas
      ref={setCanvas}
      role="img"
      aria-label={label}
      style={style}
      data-testid="preview-picture"
      {...{ [displaySurfaceAttribute]: "" }}
    />
  );
}
