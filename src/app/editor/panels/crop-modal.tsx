// The crop dialog: the picture fitted into the work area, a darkening mask outside the
// selection, and a selection box moved or resized with the mouse. Apply cuts the selection out
// at the picture's own resolution.
import {
  useCallback,
  useEffect,
  useLayoutEffect,
  useRef,
  useState,
  type CSSProperties,
  type MouseEvent as ReactMouseEvent,
} from "react";
import { useI18n } from "../../lib/i18n";
import {
  cropDraw,
  dragSelection,
  layoutCrop,
  selectionPictureSize,
  type DragKind,
  type Point,
  type Rect,
  type Size,
} from "../../lib/crop";

export interface CropModalProps {
  image: string;
  onCrop: (dataUrl: string) => void;
  onClose: () => void;
}

interface Drag {
  kind: DragKind;
  pointer: Point;
  start: Rect;
}

const HANDLE_CURSOR: Record<Exclude<DragKind, "move">, string> = {
  nw: "nw-resize",
  ne: "ne-resize",
  sw: "sw-resize",
  se: "se-resize",
  n: "n-resize",
  s: "s-resize",
  w: "w-resize",
  e: "e-resize",
};

// Edge strips are 8 px thick, centred on the edge and stop 8 px short of the corners; the corner
// squares come after them (drawn on top) and sit 4 px outside the corners.
const HANDLE_STYLE: Record<Exclude<DragKind, "move">, CSSProperties> = {
  n: { left: 8, right: 8, top: -4, height: 8 },
  s: { left: 8, right: 8, bottom: -4, height: 8 },
  w: { top: 8, bottom: 8, left: -4, width: 8 },
  e: { top: 8, bottom: 8, right: -4, width: 8 },
  nw: { left: -4, top: -4, width: 12, height: 12 },
  ne: { right: -4, top: -4, width: 12, height: 12 },
  sw: { left: -4, bottom: -4, width: 12, height: 12 },
  se: { right: -4, bottom: -4, width: 12, height: 12 },
};

const CORNERS = new Set<DragKind>(["nw", "ne", "sw", "se"]);

/** Draws the selected area of the picture onto a canvas of its picture-pixel size. */
function cutOut(picture: HTMLImageElement, selection: Rect, natural: Size, display: Size): string {
  const draw = cropDraw(selection, natural, display);
  const canvas = document.createElement("canvas");
  canvas.width = draw.canvas.width;
  canvas.height = draw.canvas.height;
  const context = canvas.getContext("2d");
  if (context && draw.source && draw.target) {
    const { source: s, target: t } = draw;
    context.drawImage(picture, s.x, s.y, s.width, s.height, t.x, t.y, t.width, t.height);
  }
  return canvas.toDataURL("image/png");
}

export function CropModal({ image, onCrop, onClose }: CropModalProps) {
  const { t } = useI18n();
  const workArea = useRef<HTMLDivElement>(null);
  const picture = useRef<HTMLImageElement>(null);
  const [natural, setNatural] = useState<Size>({ width: 0, height: 0 });
  const [display, setDisplay] = useState<Size>({ width: 0, height: 0 });
  const [offset, setOffset] = useState<Point>({ x: 0, y: 0 });
  const [selection, setSelection] = useState<Rect>({ x: 0, y: 0, width: 100, height: 100 });
  const [drag, setDrag] = useState<Drag | null>(null);

  const layout = useCallback(() => {
    const img = picture.current;
    const area = workArea.current;
    if (!img || !area || !img.naturalWidth || !img.naturalHeight) return;
    const size = { width: img.naturalWidth, height: img.naturalHeight };
    const next = layoutCrop(size, { width: area.clientWidth, height: area.clientHeight });
    setNatural(size);
    setDisplay(next.display);
    setOffset(next.offset);
    setSelection(next.selection);
  }, []);

  useLayoutEffect(() => {
    layout();
    window.addEventListener("resize", layout);
    return () => window.removeEventListener("resize", layout);
  }, [layout]);

  useEffect(() => {
    if (!drag) return;
    const move = (event: MouseEvent) => {
      const dx = event.clientX - drag.pointer.x;
      const dy = event.clientY - drag.pointer.y;
      setSelection(dragSelection(drag.kind, drag.start, dx, dy, display));
    };
    const release = () => setDrag(null);
    window.addEventListener("mousemove", move);
    window.addEventListener("mouseup", release);
    return () => {
      window.removeEventListener("mousemove", move);
      window.removeEventListener("mouseup", release);
    };
  }, [drag, display]);

  const startDrag = (kind: DragKind) => (event: ReactMouseEvent) => {
    if (event.button !== 0) return;
    event.preventDefault();
    event.stopPropagation(); // a press on a handle resizes and does not also move
    setDrag({ kind, pointer: { x: event.clientX, y: event.clientY }, start: selection });
  };

  const apply = () => {
    const img = picture.current;
    if (!img || !natural.width || !display.width) return;
    onCrop(cutOut(img, selection, natural, display));
  };

  const pictureSize = natural.width && display.width ? selectionPictureSize(selection, natural, display) : null;
  const box = {
    left: offset.x + selection.x,
    top: offset.y + selection.y,
    width: selection.width,
    height: selection.height,
  };

  return (
    <div
      className="fixed inset-0 z-50 flex items-center justify-center bg-black/40 backdrop-blur-sm"
      data-testid="crop-modal"
    >
      <div
        role="dialog"
        aria-modal="true"
        aria-labelledby="crop-title"
        className="flex h-[85vh] w-[90vw] max-w-[1024px] animate-fade-in-up flex-col overflow-hidden rounded-2xl bg-white shadow-2xl [animation-duration:0.15s] dark:bg-zinc-900"
      >
        <header className="flex items-center justify-between border-b border-zinc-200 px-5 py-3 dark:border-zinc-800">
          <h2 id="crop-title" className="text-base font-semibold">
            {t("cropImage")}
          </h2>
          {pictureSize && (
            <span className="font-mono text-sm text-zinc-500" data-testid="crop-size">
              {pictureSize.width} × {pictureSize.height} px
            </span>
          )}
        </header>

        <div
          ref={workArea}
          className="relative min-h-0 flex-1 overflow-hidden bg-zinc-100 select-none dark:bg-zinc-950"
          data-testid="crop-area"
        >
          <img
            ref={picture}
            src={image}
            alt=""
            draggable={false}
            onLoad={layout}
            className="absolute max-w-none"
            style={{ left: offset.x, top: offset.y, width: display.width, height: display.height }}
          />
          <svg className="pointer-events-none absolute inset-0 h-full w-full">
            <defs>
              <mask id="cropMask">
                <rect width="100%" height="100%" fill="white" />
                <rect x={box.left} y={box.top} width={box.width} height={box.height} fill="black" />
              </mask>
            </defs>
            <rect width="100%" height="100%" fill="rgba(0,0,0,0.45)" mask="url(#cropMask)" />
          </svg>
          <div
            className={`absolute ${drag ? "cursor-grabbing" : "cursor-grab"}`}
            style={box}
            onMouseDown={startDrag("move")}
            data-testid="crop-selection"
          >
            <div className="pointer-events-none absolute inset-0 border-2 border-accent/80" />
            {(Object.keys(HANDLE_STYLE) as Exclude<DragKind, "move">[]).map((kind) => (
              <div
                key={kind}
                data-handle={kind}
                onMouseDown={startDrag(kind)}
                className={`absolute ${CORNERS.has(kind) ? "border-2 border-accent bg-white" : ""}`}
                style={{ ...HANDLE_STYLE[kind], cursor: HANDLE_CURSOR[kind], boxSizing: "border-box" }}
              />
            ))}
          </div>
        </div>

        <footer className="flex justify-end gap-2 border-t border-zinc-200 px-5 py-3 dark:border-zinc-800">
          <button
            type="button"
            onClick={onClose}
            className="rounded-lg px-4 py-2 text-sm font-medium text-zinc-700 hover:bg-zinc-100 dark:text-zinc-300 dark:hover:bg-zinc-800"
          >
            {t("cancel")}
          </button>
          <button
            type="button"
            onClick={apply}
            className="rounded-lg bg-accent px-4 py-2 text-sm font-medium text-white hover:bg-teal-700"
          >
            {t("applyCrop")}
          </button>
        </footer>
      </div>
    </div>
  );
}
