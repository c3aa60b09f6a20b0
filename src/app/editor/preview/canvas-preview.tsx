import { memo, useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState, type MouseEvent, type Ref, type WheelEvent } from "react";
import { displayLimit, sharperLimit } from "../../lib/display";
import type { EditParams } from "../../lib/edit/params";
import { useI18n, type TextKey } from "../../lib/i18n";
import {
  backdropPositionCss,
  backdropStyle,
  boxStyle,
  contentStyle,
  groupStyle,
  pictureStyle,
  previewOnlyAttribute,
  viewTransformCss,
  type ViewTransform,
} from "../../lib/render/preview-css";
import {
  fitBox,
  fitView,
  initialView,
  panAnchor,
  panView,
  zoomView,
  type LayerBox,
  type PanAnchor,
} from "../../lib/render/preview-view";
import { DotsIcon, LinesIcon, SolidIcon } from "./backdrop-icons";
import { DeviceFrame } from "./device-frame";
import { DisplayPicture, type DisplaySurface } from "./display-picture";

export interface CanvasPreviewProps extends EditParams {
  /** The picture's data URL. */
  image: string;
  onCanvasBgChange: (canvasBg: EditParams["canvasBg"]) => void;
  /** The clear button. */
  onClose: () => void;
  /** Receives the content node: the element that carries the 3D transform, drawn by the snapshot path. */
  contentRef?: Ref<HTMLElement> | Ref<HTMLDivElement>;
  dark: boolean;
}

const backdrops: { id: EditParams["canvasBg"]; label: TextKey; Icon: () => React.JSX.Element }[] = [
  { id: "dots", label: "dots", Icon: DotsIcon },
  { id: "none", label: "solid", Icon: SolidIcon },
  { id: "lines", label: "lines", Icon: LinesIcon },
];

const areaStyle = { position: "relative", width: "100%", height: "100%", overflow: "hidden", cursor: "grab" } as const;
const initialTransform = viewTransformCss(initialView);
const layerStyle = { transformOrigin: "0 0", willChange: "transform", transform: initialTransform } as const;

/** Where an element's layout box starts in the page, transforms left out (offsets ignore them). */
function layoutOrigin(el: HTMLElement): { x: number; y: number } {
  let x = 0;
  let y = 0;
  for (let node: HTMLElement | null = el; node; ) {
    x += node.offsetLeft;
    y += node.offsetTop;
    const parent: Element | null = node.offsetParent;
    if (!(parent instanceof HTMLElement)) break;
    // offsets count from the parent's padding edge
    x += parent.clientLeft;
    y += parent.clientTop;
    node = parent;
  }
  return { x, y };
}

/** The element's layout box in the layer's own pixels: unaffected by the view and the 3D rotation. */
function boxInLayer(el: HTMLElement, layer: HTMLElement): LayerBox {
  const at = layoutOrigin(el);
  const origin = layoutOrigin(layer);
  return { x: at.x - origin.x, y: at.y - origin.y, width: el.offsetWidth, height: el.offsetHeight };
}

function CanvasPreviewImpl(props: CanvasPreviewProps) {
  const { image, onCanvasBgChange, onClose, contentRef, dark } = props;
  const { bgType, customColors, padding, roundedCorner, shadow, borderWidth, borderColor } = props;
  const { aspectRatio, brightness, contrast, saturation, rotateX, rotateY, rotateZ } = props;
  const { canvasBg, mockupDevice, mockupColor } = props;
  const { t } = useI18n();

  const areaRef = useRef<HTMLDivElement>(null);
  const backdropRef = useRef<HTMLDivElement>(null);
  const layerRef = useRef<HTMLDivElement>(null);
  // The view transform and the drag live outside React's state: zoom and pan never render again.
  const view = useRef<ViewTransform>({ ...initialView });
  const drag = useRef<PanAnchor | null>(null);
  const [loaded, setLoaded] = useState(false);

  const writeView = useCallback((next: ViewTransform) => {
    view.current = next;
    if (layerRef.current) layerRef.current.style.transform = viewTransformCss(next);
    if (backdropRef.current) backdropRef.current.style.backgroundPosition = backdropPositionCss(next);
  }, []);

  const fit = useCallback(
    (surface: HTMLElement, naturalWidth: number, naturalHeight: number) => {
      const area = areaRef.current;
      if (!area) return;
      const layer = layerRef.current;
      const laidOut = layer ? boxInLayer(surface, layer) : null;
      const next = fitView(area.clientWidth, area.clientHeight, fitBox(naturalWidth, naturalHeight, laidOut));
      if (!next) return;
      setLoaded(true);
      writeView(next);
    },
    [writeView],
  );

  // The display copy is made for the area (twice its size in device pixels), and again sharper when
  // a zoom shows the picture larger than the copy is.
  const surfaceRef = useRef<DisplaySurface | null>(null);
  // 0 until the area is measured: no copy is made for a size not known yet.
  const [areaLimit, setAreaLimit] = useState(0);
  const [zoomLimit, setZoomLimit] = useState<{ image: string; limit: number } | null>(null);
  const limit = Math.max(areaLimit, zoomLimit?.image === image ? zoomLimit.limit : 0);
  useLayoutEffect(() => {
    const area = areaRef.current;
    if (!area) return;
    const measure = () => {
      const next = displayLimit(area.clientWidth, area.clientHeight, window.devicePixelRatio);
      setAreaLimit((last) => Math.max(last, next));
    };
    measure();
    if (typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver(measure);
    observer.observe(area);
    return () => observer.disconnect();
  }, []);
  const zoomCheck = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  useEffect(() => () => clearTimeout(zoomCheck.current), []);
  const checkSharpness = useCallback(() => {
    const surface = surfaceRef.current;
    const natural = Number(surface?.dataset.naturalWidth ?? 0);
    if (!surface || !surface.picture || !(natural > 0)) return;
    const naturalLongest = Math.max(natural, Number(surface.dataset.naturalHeight ?? 0));
    const shown = Math.max(surface.offsetWidth, surface.offsetHeight) * view.current.scale * window.devicePixelRatio;
    const wanted = sharperLimit(shown, Math.max(surface.width, surface.height), naturalLongest);
    const picture = surface.picture;
    if (wanted !== null) setZoomLimit((last) => (last?.image === picture && last.limit >= wanted ? last : { image: picture, limit: wanted }));
  }, []);

  const onWheel = useCallback(
    (e: WheelEvent<HTMLDivElement>) => {
      const rect = e.currentTarget.getBoundingClientRect();
      writeView(zoomView(view.current, e.clientX - rect.left, e.clientY - rect.top, e.deltaY));
      clearTimeout(zoomCheck.current);
      zoomCheck.current = setTimeout(checkSharpness, 200);
    },
    [writeView, checkSharpness],
  );

  const endDrag = useCallback((e: MouseEvent<HTMLDivElement>) => {
    drag.current = null;
    e.currentTarget.style.cursor = "grab";
  }, []);

  const onMouseDown = useCallback((e: MouseEvent<HTMLDivElement>) => {
    if (e.button !== 0) return;
    drag.current = panAnchor(view.current, e.clientX, e.clientY);
    e.currentTarget.style.cursor = "grabbing";
  }, []);

  const onMouseMove = useCallback(
    (e: MouseEvent<HTMLDivElement>) => {
      if (drag.current) writeView(panView(view.current, drag.current, e.clientX, e.clientY));
    },
    [writeView],
  );

  // The derived CSS, each part recomputed only when its own inputs change.
  const backdrop = useMemo(() => backdropStyle(canvasBg, dark), [canvasBg, dark]);
  const content = useMemo(() => contentStyle({ rotateX, rotateY, rotateZ }), [rotateX, rotateY, rotateZ]);
  const group = useMemo(() => groupStyle(aspectRatio), [aspectRatio]);
  // The colours by value: a caller may hand the same colours in a new list.
  const colorsKey = JSON.stringify(customColors);
  const box = useMemo(
    () => boxStyle({ bgType, customColors: JSON.parse(colorsKey) as string[], padding, roundedCorner, shadow, borderWidth, borderColor }),
    [bgType, colorsKey, padding, roundedCorner, shadow, borderWidth, borderColor],
  );
  const filtered = useMemo(
    () => pictureStyle({ aspectRatio, brightness, contrast, saturation }),
    [aspectRatio, brightness, contrast, saturation],
  );
  const picture = useMemo(
    () => ({ ...filtered, opacity: loaded ? "1" : "0", transition: "opacity 300ms" }),
    [filtered, loaded],
  );

  return (
    <div
      ref={areaRef}
      style={areaStyle}
      onWheel={onWheel}
      onMouseDown={onMouseDown}
      onMouseMove={onMouseMove}
      onMouseUp={endDrag}
      onMouseLeave={endDrag}
      data-testid="preview-area"
    >
      <div className="absolute left-3 top-3 z-10 flex gap-0.5">
        {backdrops.map(({ id, label, Icon }) => {
          const chosen = id === canvasBg;
          const tone = chosen
            ? dark
              ? "bg-white/10 text-zinc-100"
              : "bg-black/10 text-zinc-800"
            : dark
              ? "bg-zinc-950/50 text-zinc-400 hover:bg-zinc-950/80"
              : "bg-white/50 text-zinc-400 hover:bg-white/80";
          return (
            <button
              key={id}
              type="button"
              title={t(label)}
              aria-label={t(label)}
              aria-pressed={chosen}
              onClick={() => onCanvasBgChange(id)}
              className={`flex size-6 items-center justify-center rounded-md transition-colors duration-150 ${tone}`}
            >
              <Icon />
            </button>
          );
        })}
      </div>
      <div ref={backdropRef} style={{ width: "100%", height: "100%", ...backdrop }} data-testid="preview-backdrop">
        <div ref={layerRef} style={layerStyle} data-testid="preview-layer">
          <div ref={contentRef as Ref<HTMLDivElement> | undefined} style={content} data-testid="preview-content">
            {mockupDevice !== null ? (
              <DeviceFrame device={mockupDevice} color={mockupColor} image={image} limit={limit} />
            ) : (
              <div style={group} className="group" data-testid="preview-group">
                <button
                  type="button"
                  {...{ [previewOnlyAttribute]: "" }}
                  title={t("deleteCapture")}
                  aria-label={t("deleteCapture")}
                  onClick={() => onClose()}
                  className="absolute -right-2 -top-2 z-10 flex size-6 items-center justify-center rounded-full bg-black/50 text-white opacity-0 shadow-md transition-opacity duration-150 group-hover:opacity-100 hover:bg-black/70"
                >
                  <svg width={12} height={12} viewBox="0 0 12 12" fill="none" stroke="currentColor" strokeWidth={2.5} strokeLinecap="round" aria-hidden>
                    <path d="M2.5 2.5l7 7M9.5 2.5l-7 7" />
                  </svg>
                </button>
                <div style={box} data-testid="preview-box">
                  <DisplayPicture
                    image={image}
                    limit={limit}
                    label="capture"
                    style={picture}
                    onShown={fit}
                    surfaceRef={surfaceRef}
                  />
                </div>
              </div>
            )}
          </div>
        </div>
      </div>
    </div>
  );
}

/** The live preview: the picture with the edit applied by CSS, on a backdrop that zooms and pans. */
export const CanvasPreview = memo(CanvasPreviewImpl);
