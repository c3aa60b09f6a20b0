import { ExternalLink, Maximize, Keyboard, Camera, type LucideIcon } from "lucide-react";
import { useEffect, useRef, useState, type KeyboardEvent, type MouseEvent } from "react";
import { currentWindow, invoke } from "../lib/desktop";
import { useI18n, type TextKey } from "../lib/i18n";
import { localStore } from "../lib/settings";
import { useTransparentDocument } from "../lib/transparent-document";
import { SelectionFrame } from "./icons";
import { readShortcutLabel } from "./shortcut-label";

/** How long the pill stays open after the pointer or focus left it. */
export const COLLAPSE_DELAY_MS = 140;

function startDrag(): void {
  currentWindow.startDragging().catch(() => {});
}

interface BubbleButton {
  id: string;
  icon: LucideIcon;
  label: TextKey;
  tooltip: TextKey;
  command: "capture_fullscreen" | "start_capture" | "show_app";
}

const buttons: readonly BubbleButton[] = [
  { id: "screen", icon: Maximize, label: "screen", tooltip: "captureFullscreen", command: "capture_fullscreen" },
  { id: "selection", icon: SelectionFrame, label: "selection", tooltip: "captureRegion", command: "start_capture" },
  { id: "open", icon: ExternalLink, label: "open", tooltip: "openApp", command: "show_app" },
];

const swift = "ease-[cubic-bezier(0.16,1,0.3,1)]";

/** The small camera bubble shown while the application is in the background; opens into a pill. */
export function FloatingWidget() {
  const { t } = useI18n();
  useTransparentDocument();

  const [expanded, setExpanded] = useState(false);
  const [shortcut, setShortcut] = useState<string | null>(() => readShortcutLabel(localStore()));
  const collapseTimer = useRef<ReturnType<typeof setTimeout> | null>(null);

  useEffect(() => {
    // Another window (the main page) writes the shortcuts; follow it.
    const refresh = () => setShortcut(readShortcutLabel(localStore()));
    refresh();
    window.addEventListener("storage", refresh);
    window.addEventListener("focus", refresh);
    return () => {
      window.removeEventListener("storage", refresh);
      window.removeEventListener("focus", refresh);
    };
  }, []);

  useEffect(
    () => () => {
      if (collapseTimer.current !== null) clearTimeout(collapseTimer.current);
    },
    [],
  );

  const open = () => {
    if (collapseTimer.current !== null) {
      clearTimeout(collapseTimer.current);
      collapseTimer.current = null;
    }
    setExpanded(true);
  };
  const scheduleCollapse = () => {
    if (collapseTimer.current !== null) clearTimeout(collapseTimer.current);
    collapseTimer.current = setTimeout(() => {
      collapseTimer.current = null;
      setExpanded(false);
    }, COLLAPSE_DELAY_MS);
  };

  const onBodyKeyDown = (e: KeyboardEvent<HTMLDivElement>) => {
    // Only the bubble itself: Enter on a focused button must press that button, not move the window.
    if (e.target !== e.currentTarget) return;
    if (e.key === "Enter" || e.key === " ") {
      e.preventDefault();
      startDrag();
    }
  };

  const keepFromDragging = (e: MouseEvent) => e.stopPropagation();

  return (
    <div className="flex h-screen w-screen items-center justify-center overflow-hidden select-none">
      <div
        className="relative"
        data-expanded={expanded}
        onMouseEnter={open}
        onMouseLeave={scheduleCollapse}
        onFocus={open}
        onBlur={scheduleCollapse}
      >
        <div
          tabIndex={0}
          role="button"
          aria-label={t("drag")}
          title={t("drag")}
          onMouseDown={startDrag}
          onKeyDown={onBodyKeyDown}
          className={`relative cursor-move overflow-hidden border transition-all duration-300 ${swift} ${
            expanded
              ? "h-16 w-[236px] rounded-2xl border-zinc-700/60 bg-zinc-900/90 px-2 shadow-2xl backdrop-blur-md"
              : "h-14 w-14 rounded-[28px] border-transparent bg-transparent shadow-none backdrop-blur-none"
          }`}
          data-testid="bubble"
        >
          <div
            className={`absolute inset-0 flex items-center justify-center transition-all duration-250 ease-[cubic-bezier(0.4,0,0.2,1)] ${
              expanded ? "pointer-events-none scale-90 opacity-0" : "scale-100 opacity-100"
            }`}
          >
            <div className="flex h-10 w-10 items-center justify-center rounded-full border border-white/15 bg-zinc-900/80 shadow-[0_2px_12px_rgba(0,0,0,0.45)] backdrop-blur-md">
              <Camera size={18} strokeWidth={1.9} className="text-white" aria-hidden="true" />
            </div>
          </div>

          <div
            className={`flex h-full w-full items-center justify-center gap-1 transition-all duration-300 ${swift} ${
              expanded ? "scale-100 opacity-100 delay-75" : "pointer-events-none scale-95 opacity-0"
            }`}
          >
            {buttons.map((b, i) => (
              <FaceButton key={b.id} button={b} divider={i > 0} onMouseDown={keepFromDragging} t={t} />
            ))}
          </div>
        </div>

        <div
          className={`pointer-events-none absolute -bottom-7 left-1/2 -translate-x-1/2 whitespace-nowrap transition-all duration-200 ease-[cubic-bezier(0,0,0.2,1)] ${
            expanded ? "translate-y-0 opacity-100" : "-translate-y-1 opacity-0"
          }`}
          data-testid="shortcut-label"
        >
          <div className="flex items-center gap-1.5 rounded-full border border-white/10 bg-black/60 px-2.5 py-1 shadow-lg backdrop-blur-md">
            <Keyboard size={12} strokeWidth={1.8} className="text-zinc-300" aria-hidden="true" />
            <span className="text-[10px] leading-none font-medium tracking-wide text-zinc-200">
              {shortcut ?? t("noShortcutSet")}
            </span>
          </div>
        </div>
      </div>
    </div>
  );
}

function FaceButton({
  button,
  divider,
  onMouseDown,
  t,
}: {
  button: BubbleButton;
  divider: boolean;
  onMouseDown: (e: MouseEvent) => void;
  t: (key: TextKey) => string;
}) {
  const Icon = button.icon;
  return (
    <>
      {divider && <div className="h-8 w-px shrink-0 bg-zinc-700/50" aria-hidden="true" />}
      <button
        type="button"
        title={t(button.tooltip)}
        onMouseDown={onMouseDown}
        onClick={() => invoke(button.command).catch(() => {})}
        className="flex min-w-16 cursor-pointer flex-col items-center justify-center gap-0.5 rounded-xl px-3.5 py-1.5 transition-all duration-150 outline-none hover:bg-zinc-700/50 focus-visible:ring-2 focus-visible:ring-accent/50 active:scale-95"
      >
        <Icon size={18} strokeWidth={1.8} className="text-zinc-200" aria-hidden="true" />
        <span className="text-[10px] leading-none font-medium text-zinc-300">{t(button.label)}</span>
      </button>
    </>
  );
}
