import { Zap } from "lucide-react";
import { useEffect, useRef, useState, type MouseEvent } from "react";
import type { CaptureRegionArgs } from "../lib/commands";
import { invoke, listen } from "../lib/desktop";
import { useI18n } from "../lib/i18n";
import { useTransparentDocument } from "../lib/transparent-document";
import {
  cssPoint,
  effectiveRatio,
  isCapturable,
  selectionRect,
  sizeLabel,
  toDeviceRegion,
  type CssPoint,
} from "./selection";

interface Drag {
  selecting: boolean;
  start: CssPoint;
  end: CssPoint;
}

const idle: Drag = { selecting: false, start: cssPoint(0, 0), end: cssPoint(0, 0) };

// Replies are not used: a failed capture leaves the overlay as it is, and the user may drag again.
function cancelCapture(): void {
  invoke("cancel_capture").catch(() => {});
}

function captureRegion(region: CaptureRegionArgs): void {
  invoke("capture_region", region).catch(() => {});
}

/** The full-screen layer of the capture window, on which the user drags the region to capture. */
export function CaptureOverlay() {
  const { t } = useI18n();
  useTransparentDocument();

  // The handlers read the ref, so a release that arrives before React re-renders after the
  // last move still sees the latest point; the state only drives drawing.
  const dragRef = useRef<Drag>(idle);
  const [drag, setDragState] = useState<Drag>(idle);
  const setDrag = (next: Drag) => {
    dragRef.current = next;
    setDragState(next);
  };

  useEffect(() => {
    const onKeyDown = (e: KeyboardEvent) => {
      if (e.key === "Escape") cancelCapture();
    };
    window.addEventListener("keydown", onKeyDown);
    return () => window.removeEventListener("keydown", onKeyDown);
  }, []);

  useEffect(() => {
    // A reused overlay must not show the rectangle of the previous capture.
    let unlisten: (() => void) | undefined;
    let unmounted = false;
    listen("capture-overlay-open", () => {
      dragRef.current = idle;
      setDragState(idle);
    }).then(
      (stop) => {
        if (unmounted) stop();
        else unlisten = stop;
      },
      () => {},
    );
    return () => {
      unmounted = true;
      unlisten?.();
    };
  }, []);

  const onMouseDown = (e: MouseEvent) => {
    const p = cssPoint(e.clientX, e.clientY);
    setDrag({ selecting: true, start: p, end: p });
  };
  const onMouseMove = (e: MouseEvent) => {
    const current = dragRef.current;
    if (!current.selecting) return;
    setDrag({ ...current, end: cssPoint(e.clientX, e.clientY) });
  };
  const onMouseUp = () => {
    const current = dragRef.current;
    if (!current.selecting) return;
    setDrag({ ...current, selecting: false });
    const region = toDeviceRegion(selectionRect(current.start, current.end), effectiveRatio(window.devicePixelRatio));
    if (!isCapturable(region)) return;
    // The host cuts the region from the screen as it was when the button went down, before
    // any rectangle was drawn: there is no frame to wait for.
    captureRegion({ x: region.x, y: region.y, w: region.w, h: region.h });
  };

  const rect = selectionRect(drag.start, drag.end);
  const showRect = drag.selecting && rect.width > 0 && rect.height > 0;

  return (
    <div
      className="fixed inset-0 cursor-crosshair"
      onMouseDown={onMouseDown}
      onMouseMove={onMouseMove}
      onMouseUp={onMouseUp}
      data-testid="capture-root"
    >
      <div className="pointer-events-none fixed top-4 left-1/2 flex -translate-x-1/2 items-center gap-2.5 rounded-lg bg-black/60 px-4 py-2 text-xs text-white backdrop-blur-md select-none">
        <Zap size={14} strokeWidth={2} aria-hidden="true" />
        <span>{t("dragToSelect")}</span>
        <span className="text-zinc-400">ESC</span>
        <span>{t("escToCancel")}</span>
      </div>

      {showRect && (
        <>
          <div
            className="absolute border-2 border-white/80 bg-accent/10"
            style={{ left: rect.left, top: rect.top, width: rect.width, height: rect.height }}
            data-testid="selection-rect"
          />
          <div
            className="pointer-events-none absolute -translate-x-1/2 rounded-sm bg-black/60 px-2 py-0.5 text-[10px] whitespace-nowrap text-white select-none"
            style={{ left: rect.left + rect.width / 2, top: rect.top - 22 }}
            data-testid="size-label"
          >
            {sizeLabel(rect)}
          </div>
        </>
      )}

      <button
        type="button"
        className="fixed bottom-6 left-1/2 -translate-x-1/2 cursor-pointer rounded-lg bg-black/60 px-5 py-2 text-xs text-white backdrop-blur-md transition-all duration-150 select-none hover:bg-black/70"
        onClick={() => cancelCapture()}
      >
        {t("cancel")}
      </button>
    </div>
  );
}
