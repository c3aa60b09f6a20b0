// Device frames of the preview: the catalogue and the geometry of each frame. Sizes in the catalogue
// are device units; every frame is drawn so that its screen is 280 CSS px wide.

import type { MockupColorId, MockupDeviceId } from "../edit/params";
import type { CssStyle } from "./preview-css";

export interface MockupDevice {
  id: MockupDeviceId;
  name: string;
  screenW: number;
  screenH: number;
  bezel: number;
  radius: number;
  hasNotch: boolean;
  hasStand: boolean;
}

/** The devices in the order of the mockup panel's list. */
export const mockupDevices: readonly MockupDevice[] = [
  { id: "iphone-15", name: "iPhone 15 Pro", screenW: 390, screenH: 844, bezel: 8, radius: 48, hasNotch: true, hasStand: false },
  { id: "ipad-pro", name: "iPad Pro 11", screenW: 820, screenH: 1180, bezel: 14, radius: 28, hasNotch: false, hasStand: false },
  { id: "macbook-pro", name: "MacBook Pro 14", screenW: 1512, screenH: 982, bezel: 5, radius: 6, hasNotch: true, hasStand: false },
  { id: "imac", name: "iMac 24", screenW: 1920, screenH: 1080, bezel: 10, radius: 4, hasNotch: false, hasStand: true },
];

export const frameColors: Readonly<Record<MockupColorId, string>> = {
  black: "#1a1a1a",
  white: "#f5f5f0",
  silver: "#c0c0c0",
  gold: "#e8d5b7",
};

/** CSS px of the screen's width: every device shows its screen at this width. */
export const deviceScreenWidth = 280;

export function findDevice(id: string | null | undefined): MockupDevice | undefined {
  return mockupDevices.find((d) => d.id === id);
}

export function frameColorOf(id: string): string | undefined {
  return Object.prototype.hasOwnProperty.call(frameColors, id) ? frameColors[id as MockupColorId] : undefined;
}

export interface DeviceFrameLayout {
  /** CSS px per device unit. */
  unit: number;
  frame: CssStyle;
  screen: CssStyle;
  notch: CssStyle | null;
  /** The side buttons (one device has them), outside the frame's edge. */
  sideButtons: CssStyle[];
  /** Bar, post and foot below the frame; empty without a stand. */
  stand: CssStyle[];
}

const px = (v: number) => `${v}px`;

/** Geometry and colours of one device frame; null for a device that is not in the catalogue. */
export function deviceFrameLayout(deviceId: string, colorId: string): DeviceFrameLayout | null {
  const d = findDevice(deviceId);
  if (!d) return null;
  const s = deviceScreenWidth / d.screenW;
  const frameWidth = (d.screenW + 2 * d.bezel) * s;
  const frameHeight = (d.screenH + 2 * d.bezel) * s;
  const color = frameColorOf(colorId);
  const frame: CssStyle = {
    position: "relative",
    width: px(frameWidth),
    height: px(frameHeight),
    borderRadius: px(d.radius * s),
    boxShadow: color === undefined || colorId === "black" ? "none" : "inset 0 0 0 1px rgba(0,0,0,0.08)",
  };
  if (color !== undefined) frame.backgroundColor = color;
  const screen: CssStyle = {
    position: "absolute",
    top: px(d.bezel * s),
    left: px(d.bezel * s),
    width: px(d.screenW * s),
    height: px(d.screenH * s),
    // A radius below the bezel would be negative, which CSS refuses: such a screen is square.
    borderRadius: px(Math.max(0, (d.radius - d.bezel) * s)),
    backgroundColor: "#0a0a0a",
    overflow: "hidden",
  };
  const notch: CssStyle | null = d.hasNotch
    ? {
        position: "absolute",
        left: px((frameWidth - 80 * s) / 2),
        top: px((d.bezel + 4) * s),
        width: px(80 * s),
        height: px(18 * s),
        borderRadius: px(9 * s),
        backgroundColor: "#000000",
      }
    : null;
  const sideButtons: CssStyle[] = [];
  if (d.id === "iphone-15") {
    const u = 30 * s;
    const strip = (side: "left" | "right", top: number, height: number): CssStyle => {
      const style: CssStyle = {
        position: "absolute",
        top: px(top),
        width: px(3 * s),
        height: px(height),
        borderRadius: side === "left" ? "1px 0 0 1px" : "0 1px 1px 0",
      };
      style[side] = px(-3 * s);
      if (color !== undefined) style.backgroundColor = color;
      return style;
    };
    sideButtons.push(strip("left", 60 * s, u), strip("left", 60 * s + u + 6 * s, 0.6 * u), strip("right", 120 * s, 1.2 * u));
  }
  const stand: CssStyle[] = d.hasStand
    ? [
        { width: px(0.25 * frameWidth), height: px(3 * s), borderRadius: "2px" },
        { width: px(4 * s), height: px(40 * s), borderRadius: "2px" },
        { width: px(0.2 * frameWidth), height: px(8 * s), borderRadius: "9999px" },
      ]
    : [];
  return { unit: s, frame, screen, notch, sideButtons, stand };
}
